#include "http/Html.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <openssl/evp.h>

namespace kalvo_server {

namespace {

// The pages' only style, inline so that a page is one request; the policy allows exactly this text.
constexpr std::string_view StyleSheet =
    "\nbody{font-family:Tahoma,Verdana,sans-serif;font-size:18px;margin:24px;color:#1b1b1b;"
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
    ".code{font-size:40px;letter-spacing:6px}\n";

std::string Sha256Base64(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
}

} // namespace

const std::string& THtml::ContentSecurityPolicy() {
    static const std::string policy = "default-src 'none'; style-src 'sha256-" + Sha256Base64(StyleSheet) +
                                      "'; img-src 'self'; form-action 'self'; base-uri 'none';"
                                      " frame-ancestors 'none'";
    return policy;
}

std::string THtml::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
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
    page += "</title>\n<style>";
    page += StyleSheet;
    page += "</style></head>\n<body>\n<h1>";
    page += Escape(title);
    page += "</h1>\n";
    page += body;
    page += "\n</body></html>\n";
    return page;
}

std::string THtml::Money(std::int64_t cents) {
    const bool negative = cents < 0;
    const std::int64_t abs = negative ? -cents : cents;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", negative ? "-" : "",
                  static_cast<long long>(abs / 100), static_cast<long long>(abs % 100));
    return buffer;
}

} // namespace kalvo_server
