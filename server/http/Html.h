#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kalvo_server {

// Plain server-rendered pages for the terminal's browser view.
class THtml {
public:
    static std::string Escape(std::string_view text);
    // A whole page with our counter-screen style; body is HTML already escaped.
    static std::string Page(std::string_view title, std::string_view body);
    static std::string Money(std::int64_t cents);
    // What every answer allows the browser: the page's own style and forms, nothing from elsewhere, no
    // script, and no framing by another site.
    static const std::string& ContentSecurityPolicy();
};

} // namespace kalvo_server
