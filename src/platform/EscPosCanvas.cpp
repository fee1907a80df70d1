/*
 * Turns the finished page images into one ESC/POS byte stream and delivers it to a device file or
 * a TCP printer. EndDoc closes the last page, encodes all kept pages, clears them and sends. A
 * target starting with '/' is opened as a file; anything else is read as a host with an optional
 * port.
 */
#include "platform/EscPosCanvas.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QTcpSocket>

namespace {

constexpr char Esc = 0x1B;
constexpr char Gs = 0x1D;
// Printers take a raster command of limited height; bands of this many rows suit every model we know.
constexpr int BandRows = 256;
constexpr int ConnectMs = 5000;
constexpr int WriteMs = 10000;

// Writes a little-endian 16-bit field, so 576 becomes the bytes 0x40, 0x02.
void AppendWord(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// GS v 0: one band of rows, 1 bit per dot, most significant bit leftmost, a set bit prints.
void AppendBand(QByteArray& out, const QImage& page, int firstRow, int rows) {
    // Rounds up to whole bytes: 576 dots give 72 bytes a row and 580 give 73, with the spare
    // trailing bits left clear.
    const int bytesPerRow = (page.width() + 7) / 8;
    out.append(Gs).append('v').append('0').append('\0');
    AppendWord(out, bytesPerRow);
    AppendWord(out, rows);
    for (int y = firstRow; y < firstRow + rows; ++y) {
        // Reading the line as QRgb holds because Encode converts every page to Format_RGB32 first.
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int byte = 0; byte < bytesPerRow; ++byte) {
            unsigned char bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                // Grey below 128 prints; x past the width leaves the padding bits unset.
                if (x < page.width() && qGray(line[x]) < 128)
                    bits |= static_cast<unsigned char>(0x80 >> bit);
            }
            out.append(static_cast<char>(bits));
        }
    }
}

} // namespace

TEscPosCanvas::TEscPosCanvas(const QString& target, int widthDots)
    : TImageCanvas(widthDots, MaxHeightDots, DotsPerInch), FTarget(target.trimmed()) {}

TEscPosCanvas::~TEscPosCanvas() {
    // A receipt that could not be sent has been reported by EndDoc already; a destructor must not throw.
    try {
        EndDoc();
    } catch (const Exception&) {
    }
}

QByteArray TEscPosCanvas::Encode(const QList<QImage>& pages) {
    QByteArray out;
    out.append(Esc).append('@');
    for (const QImage& source : pages) {
        const QImage page = source.convertToFormat(QImage::Format_RGB32);
        // A 600-row page goes out as bands of 256, 256 and 88 rows.
        for (int row = 0; row < page.height(); row += BandRows)
            AppendBand(out, page, row, std::min(BandRows, page.height() - row));
        // GS V 66 n: feed until the last line is past the knife (plus n units), then cut.
        out.append(Gs).append('V').append(static_cast<char>(66)).append(static_cast<char>(3));
    }
    return out;
}

void TEscPosCanvas::EndDoc() {
    TImageCanvas::EndDoc();
    // No pages means nothing was finished or the document was already sent, so the destructor's
    // EndDoc sends nothing twice.
    if (Pages().isEmpty())
        return;
    const QByteArray data = Encode(Pages());
    // Clearing before sending means a send that throws does not leave pages for the destructor to
    // send again.
    ClearPages();
    Send(data);
}

void TEscPosCanvas::Send(const QByteArray& data) const {
    if (FTarget.startsWith(u'/'))
        SendToDevice(data);
    else
        SendToHost(data);
}

void TEscPosCanvas::SendToDevice(const QByteArray& data) const {
    QFile device(FTarget);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Exception(
            QStringLiteral("The receipt printer %1 cannot be opened: %2").arg(FTarget, device.errorString()));
    if (device.write(data) != data.size())
        throw Exception(QStringLiteral("The receipt printer %1 took only part of the receipt: %2")
                            .arg(FTarget, device.errorString()));
}

void TEscPosCanvas::SendToHost(const QByteArray& data) const {
    QString host = FTarget;
    quint16 port = DefaultPort;
    const qsizetype colon = FTarget.lastIndexOf(u':');
    if (colon > 0) {
        bool ok = false;
        const uint parsed = FTarget.mid(colon + 1).toUInt(&ok);
        if (ok && parsed > 0 && parsed < 65536) {
            host = FTarget.left(colon);
            port = static_cast<quint16>(parsed);
        }
    }
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(ConnectMs))
        throw Exception(QStringLiteral("The receipt printer %1 cannot be reached: %2")
                            .arg(FTarget, socket.errorString()));
    socket.write(data);
    // Each wait may write only part of the data, so it loops until nothing is buffered; a wait
    // that runs out after 10 seconds raises.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(WriteMs))
            throw Exception(QStringLiteral("The receipt printer %1 took only part of the receipt: %2")
                                .arg(FTarget, socket.errorString()));
    }
    socket.disconnectFromHost();
    // Waits up to 10 seconds for the close only if disconnectFromHost did not finish it at once.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(WriteMs);
}
