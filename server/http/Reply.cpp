/*
 * Keeps a reply's status fields apart from its ordered KEY=VALUE lines, and Text writes them out
 * in a fixed order. STATUS, STATUS_DESC, ERRCODE and ERRMSG come first, EXCEPTNUM and EXCEPTMSG
 * only after ServerError, and then the lines. Every stored key, description and message passes
 * through Clean on the way in.
 */
#include "http/Reply.h"

#include <strings.h>

namespace kalvo_server {

void TReply::SessionRefused() {
    SetStatus(Status::SessionRefused, "SESSION_REFUSED", ErrCode::None, "Please log on again.");
    // Lines already set are dropped, so a refused session carries no partial data.
    FLines.clear();
}

void TReply::ServerError(std::string_view message) {
    SetStatus(Status::ServerError, "SERVER_ERROR", ErrCode::ServerError,
              "The server could not handle the request.");
    FExceptNum = Status::ServerError;
    FExceptMsg = Clean(message);
    FLines.clear();
}

void TReply::SetStatus(int status, std::string_view description, int errCode, std::string_view message) {
    FStatus = status;
    FStatusDesc = Clean(description);
    FErrCode = errCode;
    FErrMsg = Clean(message);
}

void TReply::Set(std::string_view key, std::string_view value) {
    for (auto& [k, v] : FLines) {
        // The key match ignores case, so setting "Name" replaces a value set as "NAME" and keeps
        // the first spelling.
        if (k.size() == key.size() && strncasecmp(k.data(), key.data(), key.size()) == 0) {
            v = Clean(value);
            return;
        }
    }
    FLines.emplace_back(Clean(key), Clean(value));
}

std::string TReply::Text() const {
    std::string out;
    // CR LF goes only between lines, so the text has no trailing line break.
    auto line = [&out](std::string_view key, std::string_view value) {
        if (!out.empty())
            out += "\r\n";
        out.append(key).append("=").append(value);
    };
    line("STATUS", std::to_string(FStatus));
    line("STATUS_DESC", FStatusDesc);
    line("ERRCODE", std::to_string(FErrCode));
    line("ERRMSG", FErrMsg);
    if (FExceptNum != 0) {
        line("EXCEPTNUM", std::to_string(FExceptNum));
        line("EXCEPTMSG", FExceptMsg);
    }
    for (const auto& [k, v] : FLines)
        line(k, v);
    return out;
}

std::string TReply::Clean(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

} // namespace kalvo_server
