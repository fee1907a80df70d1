#pragma once

#include "http/Reply.h"
#include "http/RequestContext.h"

#include <functional>
#include <set>
#include <string>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace kalvo_server {

using TScriptHandler = std::function<void(TRequestContext&, TReply&)>;
using TSessionHandler = std::function<void(TRequestContext&, const TSession&, TReply&)>;
// Fills the response (an HTML page or plain text) itself.
using TPageHandler = std::function<void(TRequestContext&, httplib::Response&)>;

// Where the route modules put their requests. Scripts live under /scripts/ and answer KEY=VALUE
// replies; pages live under /web/. A handler that throws answers a server error instead of
// taking the server down.
class TRouter {
public:
    TRouter(httplib::Server& http, const TServerContext& server);

    static constexpr const char* ScriptFolder = "/scripts/";
    static constexpr const char* WebFolder = "/web/";

    // Answers GET and POST on ScriptFolder + name.
    void Script(const std::string& name, TScriptHandler handler);
    // As Script, but POST only (GET answers 405) and only for a live session: anything else answers
    // STATUS=103 before the handler runs.
    void SessionScript(const std::string& name, TSessionHandler handler);
    // Answers GET on WebFolder + name.
    void Page(const std::string& name, TPageHandler handler);
    // Answers POST on WebFolder + name: the forms of the admin pages.
    void PagePost(const std::string& name, TPageHandler handler);
    // Answers GET on ScriptFolder + name with a page: the script addresses the terminal's browser
    // view opens itself.
    void ScriptPage(const std::string& name, TPageHandler handler);
    // Says that POSTs to path (ScriptFolder or WebFolder included) check a password: the connection
    // gate keeps them in a lane of their own and answers them itself when they can only be refused.
    void ChecksPassword(const std::string& path) { FPasswordPaths.insert(path); }
    const std::set<std::string, std::less<>>& PasswordPaths() const { return FPasswordPaths; }

private:
    void AddScript(const std::string& name, bool answerGet, TScriptHandler handler);
    void AddPage(bool post, const std::string& path, TPageHandler handler);

    httplib::Server& FHttp;
    const TServerContext& FServer;
    std::set<std::string, std::less<>> FPasswordPaths;
};

// A group of routes for one area (sessions, texts, parameters, pages, betting ...).
class TRouteModule {
public:
    virtual ~TRouteModule() = default;
    virtual void Register(TRouter& router) = 0;
};

} // namespace kalvo_server
