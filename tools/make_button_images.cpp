// Paints the two terminal button faces: BtnBlank1.jpg (raised: normal) and BtnBlank2.jpg (sunken:
// pressed or disabled). Drawn at twice the default button size so they stay sharp when stretched over
// large touch-screen buttons. Usage: make_button_images OUTPUT_FOLDER
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

void Draw(const QString& file, QColor top, QColor bottom, QColor border, int gloss)
{
    const int w = 260, h = 70;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0, 96, 0)); // the panel green behind the rounded corners
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(2, 2, w - 4, h - 4), 14, 14);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(face, fill);
    QPainterPath shine;
    shine.addRoundedRect(QRectF(8, 5, w - 16, h / 2 - 4), 10, 10);
    p.fillPath(shine, QColor(255, 255, 255, gloss));
    p.setPen(QPen(border, 4));
    p.drawPath(face);
    image.save(file, "JPG", 92);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    Draw(out + "/BtnBlank1.jpg", QColor("#2f6fd0"), QColor("#0b2a66"), QColor("#c8d8f0"), 70);
    Draw(out + "/BtnBlank2.jpg", QColor("#4a4f58"), QColor("#7d848f"), QColor("#2a2d32"), 14);
    return 0;
}
