/*
 * Hosts either a QWebEngineView or a plain panel with the address and an open-in-browser button,
 * inside a margin-free layout. The first Navigate builds whichever one the compile-time engine
 * flag and the process-wide permission from AllowEngine select. Either way LoadFinished reports
 * completion, and Loaded follows it.
 */
#include "platform/WebView.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#ifdef KALVO_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

TWebView::TWebView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TWebView::~TWebView() = default;

bool TWebView::HasEngine() {
#ifdef KALVO_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

namespace {
// Shared by every view. Only views whose engine is created after a change follow it.
bool EngineAllowed = true;
}

void TWebView::AllowEngine(bool allowed) {
    EngineAllowed = allowed;
}

void TWebView::CreateEngine() {
    // Guards against building a second engine widget, so later calls to Navigate reuse the first.
    if (FEngine)
        return;
#ifdef KALVO_HAVE_WEBENGINE
    if (EngineAllowed) {
        auto* view = new QWebEngineView(this);
        connect(view, &QWebEngineView::loadFinished, this, [this](bool ok) {
            FLoaded = true;
            emit LoadFinished(ok);
        });
        FEngine = view;
        FEngineView = view;
        layout()->addWidget(view);
        return;
    }
#endif
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    FAddress = new QLabel(panel);
    FAddress->setObjectName(QStringLiteral("labAddress"));
    FAddress->setWordWrap(true);
    FAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* open = new QPushButton(tr("Open in browser"), panel);
    open->setObjectName(QStringLiteral("btnOpenInBrowser"));
    // Reads FUrl at click time, so the button opens the latest address given to Navigate.
    connect(open, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(QUrl(FUrl)); });
    column->addWidget(FAddress);
    column->addWidget(open);
    column->addStretch();
    FEngine = panel;
    layout()->addWidget(panel);
}

void TWebView::Navigate(const QString& url) {
    FUrl = url;
    FLoaded = false;
    CreateEngine();
#ifdef KALVO_HAVE_WEBENGINE
    if (FEngineView) {
        static_cast<QWebEngineView*>(FEngineView)->setUrl(QUrl(url));
        return;
    }
#endif
    FAddress->setText(url);
    FLoaded = true;
    emit LoadFinished(true);
}
