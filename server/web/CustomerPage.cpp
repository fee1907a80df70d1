/*
 * Renders the customers' pages in the language of the shop a request names. ShopOf picks the shop
 * from the form's shop parameter and falls back to the first shop. Words then picks the English or
 * German word table by that shop's language. Show wraps a page body in the shared shell, with
 * links to the pre-bet and account pages that both carry the shop id, so every later click stays
 * in the same shop. Filled puts one detail, such as an outcome id or a number of minutes, into a
 * refusal text.
 */
#include "web/CustomerPage.h"

#include "http/RequestContext.h"
#include "http/Router.h"
#include "web/AccountWeb.h"
#include "web/PrebetPage.h"

#include <httplib.h>

namespace kalvo_server {

namespace {

// The fields are filled by position, so each string must sit where its TCustomerWords field is
// declared. Adding a field means adding a string at the same place in both tables, or every later
// text shifts by one.
const TCustomerWords English = {
    "en",
    "Pre-bet code",
    "My account",
    "Bet responsibly. Over 18s only.",
    "Make a pre-bet code",
    "Choose a fixture set and a day, tick one outcome per match and press Make code. Read the code out "
    "at the counter before it expires.",
    "Fixture sets",
    "No matches are open for bets at the moment.",
    "Days",
    "No match of this set is open on this day.",
    "No.",
    "Match",
    "Kick-off",
    "Your pick",
    "none",
    "Draw",
    "Make code",
    "There is no such fixture set.",
    "Your pre-bet code",
    "Read this code out at the counter:",
    "Valid until",
    "Your picks",
    "Make another code",
    "This code is unknown or has expired.",
    "The form was not understood.",
    "Too many codes were made from here. Please try again later.",
    "My account",
    "Log in to your account",
    "User name",
    "Password",
    "Log in",
    "Log out",
    "You are logged out.",
    "Account",
    "Balance",
    "You are using the first password you were sent. Please choose your own below.",
    "Ask for a payout",
    "Amount",
    "Ask for the payout",
    "The receipt code comes to your phone by SMS; bring it and the request code to the counter.",
    "Bring the request code to the counter.",
    "Payouts asked for",
    "Asked",
    "Request code",
    "Charge",
    "Paid out",
    "State",
    "Balance changes",
    "When",
    "What",
    "Nothing has moved on this account yet.",
    "Newer",
    "Older",
    "Page",
    "Change your password",
    "Current password",
    "New password (8 to 128 characters)",
    "Change password",
    "Your password has been changed. Every other session has ended.",
    "Your payout request is made. Show this request code at the counter:",
    "Your receipt code was sent to your phone.",
    "The counter pays you",
    "The user name or the password is wrong.",
    "This form is out of date. Please log in again.",
    "This form is out of date. Please try again.",
    "Please log in.",
    "Please log in again.",
    "Too many wrong passwords. Please try again in a quarter of an hour.",
    "The server is busy checking other log-ins. Please try again in a moment.",
    "Too many log-in attempts from this address. Please try again in %1.",
    "a minute",
    "%1 minutes",
    "Type the amount as a number, for example 25.00.",
    "The amount is above your balance.",
    "This amount cannot be paid out.",
    "A password has 8 to 128 characters.",
    "The current password is wrong.",
    "Pick at least one outcome.",
    "A coupon holds at most 20 selections.",
    "Outcome %1 is not on offer.",
    "Pick one outcome per match (%1).",
};

// Same order as English. Each refusal that names a detail keeps exactly one %1, because Filled
// replaces only the first one.
const TCustomerWords German = {
    "de",
    "Vorwett-Code",
    "Mein Konto",
    "Verantwortungsvoll wetten. Erst ab 18 Jahren.",
    "Vorwett-Code erstellen",
    "Wählen Sie einen Spielplan und einen Tag, kreuzen Sie je Spiel einen Tipp an und drücken Sie "
    "Code erstellen. Nennen Sie den Code an der Theke, bevor er abläuft.",
    "Spielpläne",
    "Zurzeit sind keine Spiele für Wetten offen.",
    "Tage",
    "An diesem Tag ist kein Spiel dieses Plans offen.",
    "Nr.",
    "Spiel",
    "Anstoß",
    "Ihr Tipp",
    "keiner",
    "Unentschieden",
    "Code erstellen",
    "Diesen Spielplan gibt es nicht.",
    "Ihr Vorwett-Code",
    "Nennen Sie diesen Code an der Theke:",
    "Gültig bis",
    "Ihre Tipps",
    "Weiteren Code erstellen",
    "Dieser Code ist unbekannt oder abgelaufen.",
    "Das Formular wurde nicht verstanden.",
    "Von hier wurden zu viele Codes erstellt. Bitte versuchen Sie es später noch einmal.",
    "Mein Konto",
    "Am Konto anmelden",
    "Benutzername",
    "Passwort",
    "Anmelden",
    "Abmelden",
    "Sie sind abgemeldet.",
    "Konto",
    "Guthaben",
    "Sie verwenden noch das zugesandte erste Passwort. Bitte wählen Sie unten ein eigenes.",
    "Auszahlung anfordern",
    "Betrag",
    "Auszahlung anfordern",
    "Der Belegcode kommt per SMS auf Ihr Telefon; bringen Sie ihn und den Auszahlungscode an die Theke.",
    "Bringen Sie den Auszahlungscode an die Theke.",
    "Angeforderte Auszahlungen",
    "Angefordert",
    "Auszahlungscode",
    "Gebühr",
    "Ausgezahlt",
    "Stand",
    "Kontobewegungen",
    "Wann",
    "Was",
    "Auf diesem Konto hat sich noch nichts bewegt.",
    "Neuere",
    "Ältere",
    "Seite",
    "Passwort ändern",
    "Aktuelles Passwort",
    "Neues Passwort (8 bis 128 Zeichen)",
    "Passwort ändern",
    "Ihr Passwort wurde geändert. Alle anderen Sitzungen sind beendet.",
    "Ihre Auszahlung ist angefordert. Zeigen Sie diesen Auszahlungscode an der Theke:",
    "Ihr Belegcode wurde an Ihr Telefon gesendet.",
    "Die Theke zahlt Ihnen",
    "Der Benutzername oder das Passwort ist falsch.",
    "Dieses Formular ist veraltet. Bitte melden Sie sich erneut an.",
    "Dieses Formular ist veraltet. Bitte versuchen Sie es noch einmal.",
    "Bitte melden Sie sich an.",
    "Bitte melden Sie sich erneut an.",
    "Zu viele falsche Passwörter. Bitte versuchen Sie es in einer Viertelstunde noch einmal.",
    "Der Server prüft gerade andere Anmeldungen. Bitte versuchen Sie es gleich noch einmal.",
    "Zu viele Anmeldeversuche von dieser Adresse. Bitte versuchen Sie es in %1 noch einmal.",
    "einer Minute",
    "%1 Minuten",
    "Geben Sie den Betrag als Zahl ein, zum Beispiel 25,00.",
    "Der Betrag ist höher als Ihr Guthaben.",
    "Dieser Betrag kann nicht ausgezahlt werden.",
    "Ein Passwort hat 8 bis 128 Zeichen.",
    "Das aktuelle Passwort ist falsch.",
    "Wählen Sie mindestens einen Tipp.",
    "Ein Wettschein fasst höchstens 20 Tipps.",
    "Tipp %1 ist nicht im Angebot.",
    "Wählen Sie je Spiel nur einen Tipp (%1).",
};

// Starts the query with "?", so path must carry no query of its own. Callers append further
// parameters with "&". For example, shop Id 3 turns "<folder>account" into
// "<folder>account?shop=3", and the pre-bet page later adds "&code=...".
std::string WithShop(const std::string& path, const TShopInfo& shop) {
    return path + "?shop=" + std::to_string(shop.Id);
}

} // namespace

// Any language other than exactly "de", including an empty one, gets English.
const TCustomerWords& TCustomerPage::Words(const TShopInfo& shop) {
    return shop.Lang() == "de" ? German : English;
}

// Replaces only the first "%1", which is two characters long. For example, "Outcome %1 is not on
// offer." with detail "17" gives "Outcome 17 is not on offer.". Words without %1 come back
// unchanged.
std::string TCustomerPage::Filled(const char* words, const std::string& detail) {
    std::string text = words;
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, detail);
    return text;
}

// A missing shop parameter, one that is not a number and an id no shop has all end at the first
// shop, so a wrong id shows a real page rather than an error.
TShopInfo TCustomerPage::ShopOf(TRequestContext& context) {
    if (const auto id = context.Form().Int("shop"))
        if (auto shop = TShops::Find(context.Db(), *id))
            return *shop;
    return TShops::First(context.Db());
}

// The pre-bet page uses this same string as its own address. Because of that, it matches the nav
// entry built in Show exactly.
std::string TCustomerPage::PrebetAddress(const TShopInfo& shop) {
    return WithShop(std::string(TRouter::WebFolder) + TPrebetPage::Name, shop);
}

// Built the same way as the pre-bet address, so the account link keeps the shop and its language
// across the switch between the two pages.
std::string TCustomerPage::AccountAddress(const TShopInfo& shop) {
    return WithShop(std::string(TRouter::WebFolder) + TAccountWeb::Page, shop);
}

// The status defaults to 200. A notice is shown only when kind is not None, which is how callers
// pass no message with the defaults.
void TCustomerPage::Show(httplib::Response& res, const TShopInfo& shop, const std::string& title,
                         const std::string& current, const std::string& body, int status, TNoticeKind kind,
                         const std::string& notice) {
    const TCustomerWords& words = Words(shop);
    TPageShell shell;
    shell.Lang = words.Lang;
    shell.Title = title;
    shell.Site = shop.Name;
    // Both nav addresses are rebuilt from the shop here, so a page whose current equals one of
    // them is the one the shell can mark as current.
    shell.Nav = {{PrebetAddress(shop), words.NavPrebet}, {AccountAddress(shop), words.NavAccount}};
    shell.Current = current;
    shell.NoticeKind = kind;
    shell.Notice = notice;
    // The shop name leads the footer, so each shop's pages name it beside the language's own
    // footer line.
    shell.Footer = shop.Name + " - " + words.Footer;
    res.status = status;
    // The charset is declared because the German words hold non-ASCII letters such as "ä" and "ß".
    res.set_content(THtml::RenderPage(shell, body), "text/html; charset=utf-8");
}

} // namespace kalvo_server
