#pragma once

#include "http/Html.h"
#include "logon/Shops.h"

#include <string>

namespace httplib {
struct Response;
}

namespace kalvo_server {

class TRequestContext;

// The words of the customers' pages, in the shop's language.
struct TCustomerWords {
    const char* Lang;
    // layout
    const char* NavPrebet;
    const char* NavAccount;
    const char* Footer;
    // pre-bet page
    const char* PrebetTitle;
    const char* PrebetIntro;
    const char* Sets;
    const char* NoSets;
    const char* Days;
    const char* NoMatches;
    const char* MatchNo;
    const char* Match;
    const char* Kickoff;
    const char* Pick;
    const char* NoPick;
    const char* Draw;
    const char* MakeCode;
    const char* NoSuchSet;
    const char* CodeTitle;
    const char* YourCode;
    const char* CodeExpires;
    const char* YourPicks;
    const char* MakeAnother;
    const char* NoSuchCode;
    const char* FormNotUnderstood;
    const char* TooManyCodes;
    // account pages
    const char* AccountTitle;
    const char* LoginTitle;
    const char* UserName;
    const char* Password;
    const char* LogIn;
    const char* LogOut;
    const char* LoggedOut;
    const char* Account;
    const char* Balance;
    const char* FirstSecret;
    const char* AskPayout;
    const char* Amount;
    const char* AskButton;
    const char* CodeBySms;
    const char* CodeAtCounter;
    const char* Requests;
    const char* Asked;
    const char* RequestCode;
    const char* Charge;
    const char* ToCollect;
    const char* State;
    const char* History;
    const char* When;
    const char* What;
    const char* NothingMoved;
    const char* Newer;
    const char* Older;
    const char* PageOf;
    const char* ChangeSecret;
    const char* CurrentSecret;
    const char* NewSecret;
    const char* ChangeButton;
    const char* SecretChanged;
    const char* RequestMade;
    const char* ReceiptCodeSent;
    const char* CounterPays;
    // refusals; %1 stands for the detail the refusal names
    const char* WrongLogin;
    const char* LoginFormOutdated;
    const char* FormOutdated;
    const char* PleaseLogIn;
    const char* LogInAgain;
    const char* Locked;
    const char* LoginsBusy;
    const char* TooManyTries;
    const char* AMinute;
    const char* Minutes;
    const char* AmountNotNumber;
    const char* AboveBalance;
    const char* CannotPay;
    const char* SecretLength;
    const char* WrongSecret;
    const char* NoPicks;
    const char* TooManyPicks;
    const char* PickNotOnOffer;
    const char* OnePickPerMatch;
};

// The customers' layout: every customer page (pre-bet codes, the client's account) answers through Show,
// in the language, currency and time zone of its shop.
class TCustomerPage {
public:
    static const TCustomerWords& Words(const TShopInfo& shop);
    // words with %1 replaced by detail.
    static std::string Filled(const char* words, const std::string& detail);
    // The shop an address names (shop=<id>), else the site's first shop.
    static TShopInfo ShopOf(TRequestContext& context);
    // Fills res with the page in the customers' layout; current is the page's own address.
    static void Show(httplib::Response& res, const TShopInfo& shop, const std::string& title,
                     const std::string& current, const std::string& body, int status = 200,
                     TNoticeKind kind = TNoticeKind::None, const std::string& notice = {});
    static std::string PrebetAddress(const TShopInfo& shop);
    static std::string AccountAddress(const TShopInfo& shop);
};

} // namespace kalvo_server
