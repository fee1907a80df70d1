#include "platform/KalvoApplication.h"
#include "platform/WebView.h"

#include <gtest/gtest.h>

// Every test program runs inside an application object on the offscreen platform, like the terminal
// does on a display, with the plain web view so no browser engine starts.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TKalvoApplication app(argc, argv);
    TWebView::AllowEngine(false);
    return RUN_ALL_TESTS();
}
