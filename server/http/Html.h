#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalvo_server {

struct TNavLink {
    std::string Href;
    std::string Caption;
};

enum class TNoticeKind { None, Success, Error };

// Everything around a page's own content. Customer pages and trader pages each fill one of these in a
// single place (their own layout function); the shell then gives every page the same frame: viewport,
// the shared stylesheet, a header with the site's name and the role's navigation, exactly one h1, the
// notice, and a footer.
struct TPageShell {
    enum class TLayout { Customer, Trader };

    TLayout Layout = TLayout::Customer;
    std::string Lang = "en";
    std::string Title;          // the h1 and the window title
    std::string Site = "Kalvo"; // the shop's or the product's name, in the header
    std::vector<TNavLink> Nav;
    std::string Current;     // the Href of the page shown, marked for screen readers
    std::string HeaderExtra; // HTML after the navigation, e.g. the log-out form
    TNoticeKind NoticeKind = TNoticeKind::None;
    std::string Notice;     // plain text
    std::string Footer;     // plain text
    int RefreshSeconds = 0; // reload the page by itself after this long (0: never)
};

// Plain server-rendered pages for the terminal's browser view and the shop's web site.
class THtml {
public:
    static constexpr const char* StylePath = "/web/style.css";
    static constexpr const char* ScriptPath = "/web/refresh.js";

    static std::string Escape(std::string_view text);
    // A whole page in the shell; body is HTML already escaped.
    static std::string RenderPage(const TPageShell& shell, std::string_view body);
    // A page in the plain shell: product name, no navigation.
    static std::string Page(std::string_view title, std::string_view body);
    // "12.34", "-0.50": for forms and fixed columns that name their currency elsewhere.
    static std::string Money(std::int64_t cents);
    // An amount as a reader of the language writes it with its currency: "EUR 1,234.50", "1.234,50 EUR".
    static std::string Amount(std::int64_t cents, std::string_view currency, std::string_view lang);
    // A stored UTC time ("YYYY-MM-DD HH:MM:SS") in the shop's zone with the zone named, to the minute:
    // "2026-12-13 17:05 GMT", "13.12.2026 18:05 CET". An unreadable time is shown as it is.
    static std::string ShopTime(const std::string& storedUtc, const std::string& zone, std::string_view lang);
    // A table in a box of its own that scrolls sideways on a narrow screen instead of the page;
    // label names the box for screen readers.
    static std::string TableBox(std::string_view label, std::string_view table);
    // A header row: each caption a column header.
    static std::string HeaderRow(const std::vector<std::string>& captions);
    static std::string Hidden(std::string_view name, std::string_view value);
    // The stylesheet every page links to.
    static std::string_view StyleSheet();
    // The one script: a page with RefreshSeconds loads it to reload itself. A script rather than a meta
    // refresh, so that it can wait while someone types and screen readers are not cut off mid-page.
    static std::string_view RefreshScript();
    // What every answer allows the browser: our own stylesheet, script and forms, nothing from
    // elsewhere, and no framing by another site.
    static const std::string& ContentSecurityPolicy();
};

} // namespace kalvo_server
