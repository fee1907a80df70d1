#pragma once

#include "http/Html.h"
#include "logon/Shops.h"
#include "logon/TraderShops.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Response;
}

namespace kalvo_server {

class TRequestContext;

// The traders' layout. Every trader page answers through Show: the header names the product and links
// the traders' pages (the list below), the log-out sits in the header, the page's own notice above its
// content. A new trader page adds its address and caption to the navigation list in TraderPage.cpp and
// calls Show with its own address as current.
class TTraderPage {
public:
    struct TContent {
        TContent(std::string title, std::string current, std::string body)
            : Title(std::move(title)), Current(std::move(current)), Body(std::move(body)) {}
        // The page with a notice above its content; an empty text shows none.
        TContent& Say(TNoticeKind kind, std::string text) {
            NoticeKind = text.empty() ? TNoticeKind::None : kind;
            Notice = std::move(text);
            return *this;
        }

        std::string Title;
        std::string Current; // the page's own address, e.g. "/web/admin/results"
        std::string Body;    // HTML
        TNoticeKind NoticeKind = TNoticeKind::None;
        std::string Notice;
        int RefreshSeconds = 0;
    };

    // Fills res with the page (status as given) and the headers every trader page carries.
    // Without a form token (the log-in page) the header has neither navigation nor log-out.
    static void Show(httplib::Response& res, const std::string& formToken, const TContent& content,
                     int status = 200);
    // Answers 303 to path (a trader page's address) with query added: where every decision form ends,
    // so that reloading the answer repeats nothing.
    static void Redirect(httplib::Response& res, const std::string& path, const std::string& query);
    static const std::vector<TNavLink>& Navigation();
    static std::string Count(std::size_t n, const std::string& what);
};

// What a trader narrows a list to: one shop and one day (in that row's shop's time zone), both from the
// page's query (shop=<id>&day=YYYY-MM-DD); either may be left open. Never wider than the trader's own
// shops: the shop list offers only those, and a row of another shop matches no filter.
class TTraderFilter {
public:
    TTraderFilter(TRequestContext& context, const std::string& trader);

    const TTraderShops& Shops() const { return FAccess; }
    bool Matches(std::int64_t shopId, const std::string& storedUtc) const;
    // For rows that belong to no shop: only the day counts, in UTC.
    bool MatchesDay(const std::string& storedUtc, const std::string& zone = "UTC") const;
    // A GET form back to action with the shop list and a date field.
    std::string Form(const std::string& action, bool withShop = true) const;
    // "shop=1&day=2026-12-13", or empty: what a redirect adds to keep the trader's view.
    std::string Query() const;
    // The filter as hidden fields of a decision form, so the answer comes back to the same view.
    std::string Hidden() const;
    // The zone of a shop (UTC for an unknown one) and its name, for the rows' times.
    const std::string& ZoneOf(std::int64_t shopId) const;
    std::string ShopName(std::int64_t shopId) const;
    // The shop a terminal stands in; 0 for an unknown terminal.
    std::int64_t ShopOfTerminal(std::int64_t terminalId) const;

private:
    TTraderShops FAccess;
    std::optional<std::int64_t> FShop;
    std::string FDay;
    std::vector<TShopInfo> FShops;
    std::map<std::int64_t, std::size_t> FIndex;
    std::map<std::int64_t, std::int64_t> FTerminalShops;
};

} // namespace kalvo_server
