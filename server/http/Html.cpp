/*
 * Builds HTML by joining strings. RenderPage frames a body taken as finished HTML with the head, a
 * header holding the site name and navigation, the one h1, an optional notice and a footer, all
 * drawn from a TPageShell. Plain text from the shell passes through Escape before it is placed in
 * markup, while body and HeaderExtra are inserted as given. The smaller helpers format money, shop
 * times, table boxes and hidden inputs. StyleSheet and RefreshScript return Resource texts for the
 * paths the pages link to.
 */
#include "http/Html.h"

#include "base/Clock.h"
#include "base/Resources.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kalvo_server {

namespace {

std::string Digits(std::int64_t whole, char groupSeparator) {
    std::string plain = std::to_string(whole);
    std::string grouped;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right:
        // 1234567 gives "1,234,567".
        if (i > 0 && (plain.size() - i) % 3 == 0)
            grouped += groupSeparator;
        grouped += plain[i];
    }
    return grouped;
}

std::string NoticeBlock(const TPageShell& shell) {
    // A notice with empty text, or any text with kind None, shows nothing.
    if (shell.NoticeKind == TNoticeKind::None || shell.Notice.empty())
        return {};
    // A success is a polite status; an error interrupts, so a screen reader says it at once.
    const bool error = shell.NoticeKind == TNoticeKind::Error;
    return std::string("<div class=\"notice ") +
           (error ? "notice-error\" role=\"alert\">" : "notice-ok\" role=\"status\">") +
           THtml::Escape(shell.Notice) + "</div>\n";
}

std::string Navigation(const TPageShell& shell) {
    if (shell.Nav.empty())
        return {};
    // The landmark's label follows the page language: German for "de", English for everything
    // else.
    std::string nav = "<nav aria-label=\"" + std::string(shell.Lang == "de" ? "Seiten" : "Pages") + "\"><ul>";
    for (const TNavLink& link : shell.Nav) {
        nav += "<li><a href=\"" + THtml::Escape(link.Href) + "\"";
        // A link is marked as the current page only when its Href equals Current exactly.
        if (link.Href == shell.Current)
            nav += " aria-current=\"page\"";
        nav += ">" + THtml::Escape(link.Caption) + "</a></li>";
    }
    return nav + "</ul></nav>";
}

} // namespace

std::string_view THtml::StyleSheet() {
    return Resource("web/style.css");
}

std::string_view THtml::RefreshScript() {
    return Resource("web/refresh.js");
}

const std::string& THtml::ContentSecurityPolicy() {
    // Because default-src is 'none', any kind of resource not listed, such as fonts or
    // connections, is refused.
    static const std::string policy =
        "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self';"
        " form-action 'self';"
        " base-uri 'none'; frame-ancestors 'none'";
    return policy;
}

std::string THtml::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // All five characters that can end text or close a quoted attribute are replaced, so the
        // result fits both between tags and inside attribute values.
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string THtml::RenderPage(const TPageShell& shell, std::string_view body) {
    const bool trader = shell.Layout == TPageShell::TLayout::Trader;
    std::string page = "<!DOCTYPE html>\n<html lang=\"" + Escape(shell.Lang) +
                       "\"><head><meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The script is linked only on pages that refresh themselves, and the body's data-refresh
    // attribute gives it the seconds.
    if (shell.RefreshSeconds > 0)
        page += "<script src=\"" + std::string(ScriptPath) + "\" defer></script>\n";
    page +=
        "<title>" + Escape(shell.Title) + " - " + Escape(shell.Site) +
        "</title>\n<link rel=\"stylesheet\" href=\"" + std::string(StylePath) + "\"></head>\n<body class=\"" +
        (trader ? "trader" : "customer") + "\"" +
        (shell.RefreshSeconds > 0 ? " data-refresh=\"" + std::to_string(shell.RefreshSeconds) + "\"" : "") +
        ">\n<header class=\"site-header\"><span class=\"site-name\">" + Escape(shell.Site) + "</span>" +
        Navigation(shell) + shell.HeaderExtra + "</header>\n<main>\n<h1>" + Escape(shell.Title) + "</h1>\n";
    page += NoticeBlock(shell);
    page += body;
    // With no footer text set, the site's name fills the footer.
    page += "\n</main>\n<footer class=\"site-footer\"><p>" +
            Escape(shell.Footer.empty() ? shell.Site : shell.Footer) + "</p></footer>\n</body></html>\n";
    return page;
}

std::string THtml::Page(std::string_view title, std::string_view body) {
    TPageShell shell;
    // Every other shell field keeps its default: language "en", site "Kalvo", no navigation, no
    // notice and no refresh.
    shell.Title = std::string(title);
    return RenderPage(shell, body);
}

std::string THtml::Money(std::int64_t cents) {
    const bool negative = cents < 0;
    // Working on the magnitude makes -50 cents print as "-0.50"; dividing the signed value would
    // give 0 and -50.
    const std::int64_t abs = negative ? -cents : cents;
    char buffer[40];
    // 1234 cents gives "12.34", and %02lld pads 5 cents to "0.05".
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", negative ? "-" : "",
                  static_cast<long long>(abs / 100), static_cast<long long>(abs % 100));
    return buffer;
}

std::string THtml::Amount(std::int64_t cents, std::string_view currency, std::string_view lang) {
    const bool german = lang == "de";
    const bool negative = cents < 0;
    const std::int64_t abs = negative ? -cents : cents;
    char fraction[4];
    std::snprintf(fraction, sizeof fraction, "%02lld", static_cast<long long>(abs % 100));
    // Every language other than "de" takes the English marks and puts the currency first.
    const std::string number = std::string(negative ? "-" : "") + Digits(abs / 100, german ? '.' : ',') +
                               (german ? "," : ".") + fraction;
    const std::string cur = Escape(currency);
    return german ? number + " " + cur : cur + " " + number;
}

std::string THtml::ShopTime(const std::string& storedUtc, const std::string& zone, std::string_view lang) {
    const auto time = TClock::Parse(storedUtc);
    if (!time)
        return Escape(storedUtc);
    // The slices rely on this fixed layout: year at 0-3, month at 5-6, day at 8-9, hours and
    // minutes at 11-15, so the seconds are dropped.
    const std::string local = TClock::FormatIn(*time, zone); // "yyyy-mm-dd hh:mm:ss"
    const std::string day = lang == "de"
                                ? local.substr(8, 2) + "." + local.substr(5, 2) + "." + local.substr(0, 4)
                                : local.substr(0, 10);
    return day + " " + local.substr(11, 5) + " " + Escape(TClock::ZoneAbbreviation(*time, zone));
}

std::string THtml::TableBox(std::string_view label, std::string_view table) {
    // tabindex 0 lets a keyboard user focus the box in order to scroll it.
    return "<div class=\"table-box\" role=\"region\" tabindex=\"0\" aria-label=\"" + Escape(label) + "\">" +
           std::string(table) + "</div>";
}

std::string THtml::HeaderRow(const std::vector<std::string>& captions) {
    // scope="col" ties each header cell to its column for screen readers.
    std::string row = "<tr>";
    for (const std::string& caption : captions)
        row += "<th scope=\"col\">" + Escape(caption) + "</th>";
    return row + "</tr>";
}

std::string THtml::Hidden(std::string_view name, std::string_view value) {
    return "<input type=\"hidden\" name=\"" + Escape(name) + "\" value=\"" + Escape(value) + "\">";
}

} // namespace kalvo_server
