/*
 * Pick records for the selection box: a fixed number of framed rows, each with a name label and an
 * odds label, shown from slot 0 upward as picks are added. Clicking a shown record reports its
 * slot through OnRemove. Remove closes the gap by copying each later record up one slot and hiding
 * the last, so the shown records always fill slots 0 to Count-1.
 */
#include "coupon/CSHFRecord.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

QLabel* MakeWhiteLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Qt::white);
    label->setPalette(p);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The record itself takes the touch, whichever label it lands on.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

TCS_HFRecord::TCS_HFRecord(QWidget* parent, int tag) : QFrame(parent) {
    setObjectName(QStringLiteral("Pick%1").arg(tag));
    setProperty("Tag", tag);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(3);
    setFixedHeight(Height);
    NameLabel = MakeWhiteLabel(this, "NameLabel");
    OddsLabel = MakeWhiteLabel(this, "OddsLabel");
    // Records start hidden until Add fills them.
    hide();
}

void TCS_HFRecord::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const QRect inner = contentsRect();
    // The name takes 70% of the inner width and the odds take the rest. For example, an inner
    // width of 200 gives 140 and 60.
    const int nameWidth = static_cast<int>(inner.width() * 0.7);
    NameLabel->setGeometry(inner.left(), inner.top(), nameWidth, inner.height());
    OddsLabel->setGeometry(inner.left() + nameWidth, inner.top(), inner.width() - nameWidth, inner.height());
}

void TCS_HFRecord::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnRemove)
        OnRemove(Tag());
}

TCS_HFRecordContainer::TCS_HFRecordContainer(QWidget* host, std::function<void(int slot)> onRemove) {
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < Slots; ++i) {
        auto* record = new TCS_HFRecord(host, i);
        record->OnRemove = onRemove;
        column->addWidget(record);
        FRecords.push_back(record);
    }
    // The trailing stretch keeps the records packed at the top of the host.
    column->addStretch(1);
}

bool TCS_HFRecordContainer::Add(const QString& name, const QString& oddsText, int objectId, int kind,
                                const TOdds& odds) {
    // When every slot is full, nothing changes and the caller gets false.
    if (Count >= Slots)
        return false;
    TCS_HFRecord& record = Record(Count);
    record.NameLabel->setText(name);
    record.OddsLabel->setText(oddsText);
    record.ObjectId = objectId;
    record.Kind = kind;
    record.Odds = odds;
    record.show();
    ++Count;
    return true;
}

void TCS_HFRecordContainer::Remove(int slot) {
    if (slot < 0 || slot >= Count)
        return;
    // Shifts the later entries up over the removed one. With Count 3, Remove(0) copies slot 1 into
    // 0 and slot 2 into 1, then Count becomes 2 and slot 2 is hidden.
    for (int i = slot; i + 1 < Count; ++i) {
        TCS_HFRecord& to = Record(i);
        const TCS_HFRecord& from = Record(i + 1);
        to.NameLabel->setText(from.NameLabel->text());
        to.OddsLabel->setText(from.OddsLabel->text());
        to.ObjectId = from.ObjectId;
        to.Kind = from.Kind;
        to.Odds = from.Odds;
    }
    --Count;
    Record(Count).hide();
}
