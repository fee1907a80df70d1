/*
 * Registers request handlers on an httplib server, under the script folder or the web folder. Each
 * script request runs inside RunRetrying with a fresh reply and request context on every attempt.
 * A thrown exception becomes a server-error reply, and the terminal the context named is noted in
 * the server's activity. Page requests write into a scratch response that replaces the real one
 * only after the handler returns. The handlers capture the server context by reference, so the
 * context, not the router, must outlive the httplib server.
 */
#include "http/Router.h"

#include "base/Clock.h"
#include "storage/Database.h"
#include "base/LogText.h"
#include "storage/Transaction.h"

#include <httplib.h>

#include <iostream>

namespace kalvo_server {

namespace {

constexpr const char* ReplyType = "text/plain; charset=utf-8";

void Report(const std::string& path, const char* what) {
    // The path only: queries and bodies may carry what an operator typed.
    std::cerr << "kalvo-server: " << TLogText::Escape(path) << ": " << TLogText::Escape(what) << '\n';
}

} // namespace

TRouter::TRouter(httplib::Server& http, const TServerContext& server) : FHttp(http), FServer(server) {}

void TRouter::Script(const std::string& name, TScriptHandler handler) {
    AddScript(name, true, std::move(handler));
}

void TRouter::AddScript(const std::string& name, bool answerGet, TScriptHandler handler) {
    // The router is gone once registration ends; the handlers keep the server context only.
    const TServerContext& server = FServer;
    // The handler is copied into the lambda, and server refers to the original context rather than
    // to this router.
    auto run = [&server, handler](const httplib::Request& req, httplib::Response& res) {
        // Declared outside the retry so that the reporting and the activity note after it see the
        // last attempt.
        TReply reply;
        std::optional<std::int64_t> terminal;
        try {
            RunRetrying([&] {
                // Every attempt starts from an empty reply marked Ok, so a retried attempt keeps
                // no fields a failed one set.
                reply = TReply();
                reply.Ok();
                TRequestContext context(req, server);
                // The terminal is read even when the handler throws, so a fault is still noted
                // against the counter; rethrowing hands the exception on to RunRetrying and the
                // catches below.
                try {
                    handler(context, reply);
                } catch (...) {
                    terminal = context.Terminal();
                    throw;
                }
                terminal = context.Terminal();
            });
        } catch (const TDatabaseRetry& e) {
            Report(req.path, e.what());
            // Only this path clears the reply before setting the error; the generic catch below
            // sets the error on the reply as the handler left it.
            reply = TReply();
            reply.ServerError("the database stayed busy; send the request again");
        } catch (const std::exception& e) {
            Report(req.path, e.what());
            reply.ServerError("internal error");
        }
        // Traders see per counter what it last asked and the last refusal or fault it was answered with.
        if (terminal)
            server.Activity.Note(*terminal, TClock::Current(), reply.StatusCode(), reply.ErrorCode(),
                                 reply.ErrorMessage());
        // The body is always the reply's text, and the status is left as httplib set it.
        res.set_content(reply.Text(), ReplyType);
    };
    // For example, name "login" gives "/scripts/login".
    const std::string path = std::string(ScriptFolder) + name;
    FHttp.Post(path, run);
    if (answerGet) {
        FHttp.Get(path, run);
        return;
    }
    // A session request sent as GET would carry its session number in the address.
    FHttp.Get(path, [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "POST");
    });
}

void TRouter::SessionScript(const std::string& name, TSessionHandler handler) {
    // The session is looked up through the context before the handler runs; when none is found,
    // the handler never runs.
    AddScript(name, false, [handler](TRequestContext& context, TReply& reply) {
        const std::optional<TSession> session = context.Session();
        if (!session) {
            reply.SessionRefused();
            return;
        }
        handler(context, *session, reply);
    });
}

void TRouter::Page(const std::string& name, TPageHandler handler) {
    // Page and PagePost differ only in method; ScriptPage uses the script folder for a GET page.
    AddPage(false, std::string(WebFolder) + name, std::move(handler));
}

void TRouter::PagePost(const std::string& name, TPageHandler handler) {
    AddPage(true, std::string(WebFolder) + name, std::move(handler));
}

void TRouter::ScriptPage(const std::string& name, TPageHandler handler) {
    AddPage(false, std::string(ScriptFolder) + name, std::move(handler));
}

void TRouter::AddPage(bool post, const std::string& path, TPageHandler handler) {
    const TServerContext& server = FServer;
    auto run = [&server, handler](const httplib::Request& req, httplib::Response& res) {
        try {
            RunRetrying([&] {
                // A scratch response, so that an attempt that throws or is retried leaves nothing
                // half-written in res.
                httplib::Response attempt;
                // The headers every answer carries (set by the server) stay on the page.
                attempt.headers = res.headers;
                TRequestContext context(req, server);
                handler(context, attempt);
                res = std::move(attempt);
            });
        } catch (const std::exception& e) {
            Report(req.path, e.what());
            // res was never replaced, so only the server-set headers survive, followed by a
            // plain-text 500.
            res.status = 500;
            res.set_content("The page could not be built.", ReplyType);
        }
    };
    if (post)
        FHttp.Post(path, run);
    else
        FHttp.Get(path, run);
}

} // namespace kalvo_server
