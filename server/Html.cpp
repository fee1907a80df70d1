/*
 * Builds the server's HTML: Escape turns the five characters with meaning in markup into entities,
 * Page wraps a body in one shared document with a fixed style sheet, and Money writes cents as a
 * decimal amount.
 */
#include "Html.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kalvo_server {

std::string THtml::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Ampersand, angle brackets and both quote marks are replaced, so escaped text can go into
    // element content and into attributes quoted either way.
    for (const char c : text) {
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

std::string THtml::Page(std::string_view title, std::string_view body) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>";
    page += Escape(title);
    page += "</title>\n<style>\n"
            "body{font-family:Tahoma,Verdana,sans-serif;font-size:18px;margin:24px;color:#1b1b1b;"
            "background:#f4f6f2}\n"
            "h1{color:#0b5d1e;font-size:28px;margin:0 0 12px}\n"
            "h2{color:#0b5d1e;font-size:22px;margin:20px 0 8px}\n"
            "table{border-collapse:collapse;background:#fff;min-width:60%}\n"
            "th,td{border:1px solid #c9d1c3;padding:6px 10px;text-align:left}\n"
            "th{background:#0b5d1e;color:#fff}\n"
            "td.num{text-align:right;font-variant-numeric:tabular-nums}\n"
            "table.compact th,table.compact td{padding:4px 6px;font-size:15px;white-space:nowrap}\n"
            ".note{color:#555;font-size:15px}\n"
            ".box{background:#fff;border:1px solid #c9d1c3;padding:12px 16px;margin:12px 0;max-width:760px}\n"
            "</style></head>\n<body>\n<h1>";
    // The title appears twice, as the window title and as the page heading.
    page += Escape(title);
    page += "</h1>\n";
    // The body goes in as given, so callers escape every text they put into it.
    page += body;
    page += "\n</body></html>\n";
    return page;
}

std::string THtml::Money(std::int64_t cents) {
    const bool negative = cents < 0;
    // Digits come from the magnitude with the sign written separately: -1234 gives "-12.34" and 5
    // gives "0.05", as %02lld pads the cents to two digits.
    const std::int64_t abs = negative ? -cents : cents;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", negative ? "-" : "",
                  static_cast<long long>(abs / 100), static_cast<long long>(abs % 100));
    return buffer;
}

} // namespace kalvo_server
