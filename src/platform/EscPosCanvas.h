#pragma once

#include "platform/ImageCanvas.h"

#include <QByteArray>

// A till-roll printer that speaks ESC/POS, reached as a device file ("/dev/usb/lp0") or a network
// address ("192.168.1.40" or "192.168.1.40:9100"). Receipts are drawn exactly as for any other printer
// and each finished document goes to the printer as a raster image followed by a paper cut, so the
// printer's own fonts and code pages never matter.
class TEscPosCanvas : public TImageCanvas {
public:
    // An 80 mm roll: 576 dots at 203 dots per inch.
    static constexpr int DefaultWidthDots = 576;
    static constexpr int DotsPerInch = 203;
    // The longest receipt one document can hold (about 2.5 m of paper).
    static constexpr int MaxHeightDots = 20000;
    static constexpr int DefaultPort = 9100;

    explicit TEscPosCanvas(const QString& target, int widthDots = DefaultWidthDots);
    ~TEscPosCanvas() override;

    // Sends the document; raises Exception when the printer cannot be reached or takes less than all.
    void EndDoc() override;

    // The bytes of a document: initialise, each page as raster bands, feed and cut after each page.
    static QByteArray Encode(const QList<QImage>& pages);

private:
    void Send(const QByteArray& data) const;
    void SendToDevice(const QByteArray& data) const;
    void SendToHost(const QByteArray& data) const;

    QString FTarget;
};
