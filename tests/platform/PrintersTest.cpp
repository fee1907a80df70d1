/*
 * Tests the ESC/POS canvas, which renders a drawing into raster bands, sends them after a prefix
 * and ends with a closing sequence, to a host:port over TCP or to a device file. An unreachable
 * target throws from EndDoc. TCapturePort stands in for a network printer: a thread accepts one
 * loopback connection and collects bytes until the sender closes, and Received waits for that
 * thread. The Printers tests check that PDF and ESC/POS entries follow the system printers and
 * that PDF files are numbered.
 */
#include "platform/EscPosCanvas.h"
#include "platform/Exceptions.h"
#include "platform/PrintCanvas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A printer on the network, as far as the terminal can tell: takes one connection on a loopback
// port and keeps every byte until the sender closes.
class TCapturePort {
public:
    TCapturePort() {
        // The address is zero-initialised, so port 0 is bound, the system picks a free port, and
        // getsockname reads it back.
        FListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(FListen, 1);
        socklen_t length = sizeof address;
        getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length);
        Port = ntohs(address.sin_port);
        // The thread takes exactly one connection and reads until end of stream. Its bytes are
        // read from the test thread only after the join.
        FThread = std::thread([this] {
            const int client = accept(FListen, nullptr, nullptr);
            char buffer[4096];
            for (ssize_t n; (n = read(client, buffer, sizeof buffer)) > 0;)
                FReceived.append(buffer, static_cast<qsizetype>(n));
            close(client);
        });
    }
    ~TCapturePort() {
        // If Received was never called, shutting the listening socket down wakes a pending accept
        // on Linux so the join can return.
        if (FThread.joinable()) {
            shutdown(FListen, SHUT_RDWR);
            FThread.join();
        }
        close(FListen);
    }
    // This blocks until the sender closes. A second call would join a thread that is no longer
    // joinable, which throws.
    QByteArray Received() {
        FThread.join();
        return FReceived;
    }

    int Port = 0;

private:
    int FListen = -1;
    std::thread FThread;
    QByteArray FReceived;
};

// Reads a 16-bit little-endian word, for example bytes 0x48 0x00 give 72.
int Word(const QByteArray& data, qsizetype at) {
    return static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8;
}

void DrawSomething(TPrintCanvas& canvas) {
    ASSERT_TRUE(canvas.BeginDoc("receipt"));
    canvas.SetFontSize(8);
    canvas.TextOut(0, 0, "Kalvo Corner Bets");
    canvas.SetBrushColor(Qt::black);
    // The bar fills rows 300 to 319, so the drawing is 320 rows high.
    canvas.FillRect(QRect(0, 300, 576, 20)); // the last drawn row is 319
}

} // namespace

TEST(EscPosPrinter, SendsOneRasterImageOfTheDrawingAndCutsThePaper) {
    TCapturePort port;
    {
        // Text of the form host:port sends the output over TCP.
        TEscPosCanvas printer(QStringLiteral("127.0.0.1:%1").arg(port.Port));
        DrawSomething(printer);
        printer.EndDoc();
    }
    const QByteArray sent = port.Received();
    ASSERT_GT(sent.size(), 10);
    EXPECT_TRUE(sent.startsWith("\x1b@"));
    // Bands of at most 256 rows, 72 bytes (576 dots) wide, adding up to the drawn height.
    qsizetype at = 2;
    int rows = 0;
    int bands = 0;
    // Each band is a four-byte header, a width word in bytes, a row word, then width times rows
    // bytes of image. With at most 256 rows per band, 320 rows need two bands.
    while (at + 8 <= sent.size() && sent.mid(at, 4) == QByteArray("\x1dv0\0", 4)) {
        EXPECT_EQ(Word(sent, at + 4), 72);
        const int bandRows = Word(sent, at + 6);
        EXPECT_LE(bandRows, 256);
        rows += bandRows;
        ++bands;
        at += 8 + 72 * bandRows;
    }
    EXPECT_EQ(bands, 2);
    EXPECT_EQ(rows, 320);
    // The last band's last row is the black bar: every dot printed.
    EXPECT_EQ(sent.mid(at - 72, 72), QByteArray(72, '\xff'));
    EXPECT_EQ(sent.mid(at), QByteArray("\x1dVB\x03"));
}

TEST(EscPosPrinter, WritesToADeviceFileAndReportsAPrinterItCannotReach) {
    QTemporaryDir dir;
    const QString device = dir.path() + "/lp0";
    {
        // A file path as the target writes the output into that file.
        TEscPosCanvas printer(device);
        DrawSomething(printer);
        EXPECT_NO_THROW(printer.EndDoc());
    }
    QFile written(device);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray data = written.readAll();
    EXPECT_TRUE(data.startsWith("\x1b@\x1dv0"));
    EXPECT_TRUE(data.endsWith("\x1dVB\x03"));

    // The folder does not exist, so opening the target fails and EndDoc throws.
    TEscPosCanvas missing(dir.path() + "/no/such/printer");
    DrawSomething(missing);
    EXPECT_THROW(missing.EndDoc(), Exception);
}

TEST(Printers, ListTheExtraPrintersAfterTheSystemOnesAndNumberThePdfFiles) {
    QTemporaryDir dir;
    Printers::SetPdfFolder(dir.path());
    // Names ends with the PDF printer while a PDF folder is set, so one less is the number of
    // system printers.
    const int systemPrinters = static_cast<int>(Printers::Names().size()) - 1;
    // The target is trimmed before it appears in the printer name.
    Printers::SetEscPosTarget(" 10.0.0.9:9100 ");
    const QStringList names = Printers::Names();
    ASSERT_EQ(names.size(), systemPrinters + 2);
    EXPECT_EQ(names[systemPrinters], Printers::PdfPrinterName());
    EXPECT_EQ(names.last(), "ESC/POS till-roll (10.0.0.9:9100)");
    // Each canvas is destroyed at the end of its iteration, which writes the next numbered file.
    for (int i = 0; i < 2; ++i) {
        auto canvas = Printers::CreateCanvas(systemPrinters);
        ASSERT_TRUE(canvas->BeginDoc("receipt"));
        canvas->TextOut(10, 10, "x");
    }
    EXPECT_EQ(QDir(dir.path()).entryList({"*.pdf"}), (QStringList{"print-0001.pdf", "print-0002.pdf"}));
    Printers::SetEscPosTarget(QString());
    Printers::SetPdfFolder(QString());
    // Clearing both settings removes the ESC/POS entry, leaving the system printers and the PDF
    // printer.
    EXPECT_EQ(Printers::Names().size(), systemPrinters + 1);
}
