// kalvo-read-barcode FILE: prints the text of the Code 128 barcode on the first page of a printed
// receipt (a PDF, read through pdftoppm, or an image), as the counter's scanner would read it. Exit
// status 1 when there is none. The demo checks its printed receipts with it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <ReadBarcode.h>

namespace {

QImage FirstPage(const QString& file) {
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return QImage(file);
    QTemporaryDir pages;
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                    QStringLiteral("-png"), QStringLiteral("-singlefile"), file,
                    pages.filePath(QStringLiteral("page"))});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        return QImage();
    return QImage(pages.filePath(QStringLiteral("page.png")));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "Usage: kalvo-read-barcode FILE (a PDF or an image)" << Qt::endl;
        return 2;
    }
    const QImage page = FirstPage(args[1]).convertToFormat(QImage::Format_Grayscale8);
    if (page.isNull()) {
        err << "cannot read " << args[1] << Qt::endl;
        return 1;
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    const ZXing::Result result =
        ZXing::ReadBarcode({page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum,
                            static_cast<int>(page.bytesPerLine())},
                           hints);
    if (!result.isValid()) {
        err << "no barcode in " << args[1] << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << QString::fromStdWString(result.text()) << Qt::endl;
    return 0;
}
