#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The embedded browser. The engine behind it is created on the first navigation only, so a window
// that holds a web view shows at once. Builds without QtWebEngine get a plain view that names the
// page and can hand it to the desktop's browser.
class TWebView : public QWidget {
    Q_OBJECT
public:
    explicit TWebView(QWidget* parent = nullptr);
    ~TWebView() override;

    void Navigate(const QString& url);
    // The address last asked for, also before the page has loaded.
    QString Url() const { return FUrl; }
    // Whether the page last asked for has finished loading (at once for the plain view).
    bool Loaded() const { return FLoaded; }
    // Whether this build can render pages itself.
    static bool HasEngine();
    // Tests and headless runs keep to the plain view even in builds with the engine.
    static void AllowEngine(bool allowed);

signals:
    void LoadFinished(bool ok);

private:
    void CreateEngine();

    QString FUrl;
    bool FLoaded = false;
    QWidget* FEngine = nullptr;
    QWidget* FEngineView = nullptr;
    QLabel* FAddress = nullptr;
};
