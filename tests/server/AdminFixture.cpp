/*
 * Runs kalvo-admin commands in the test process, on a connection leased from the running server's
 * pool. Each password prompt is counted and answered with the given password. Output and errors
 * are caught in strings and kept in Out and Err once the command returns.
 */
#include "AdminFixture.h"

#include "admin/AdminContext.h"
#include "admin/AdminTool.h"
#include "storage/DatabasePool.h"

#include <fstream>
#include <sstream>

using namespace kalvo_server;

int TAdminFixture::Admin(const std::vector<std::string>& words, const std::string& password) {
    std::ostringstream out;
    std::ostringstream err;
    TDatabasePool::TLease db = Server->Pool().Acquire();
    TAdminContext context{*db, "tester",
                          [&](const std::string&) {
                              ++PasswordPrompts;
                              return password;
                          },
                          out, TestIterations};
    const int status = TAdminTool::Run(context, words, err);
    Out = out.str();
    Err = err.str();
    return status;
}

std::string TAdminFixture::File(const std::string& name, const std::string& text) {
    const std::string path = (Dir / name).string();
    // The file is written byte for byte in binary mode. The stream is a temporary, so it is closed
    // and flushed before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}
