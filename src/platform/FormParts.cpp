/*
 * Creates named widgets owned by the given parent, which deletes them. The object name is how
 * tests and terminal buttons find them.
 */
#include "platform/FormParts.h"

#include <QLabel>
#include <QPushButton>

QWidget* MakePanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

QLabel* MakeHeader(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int minimumHeight) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // A height of zero or below keeps Qt's default minimum.
    if (minimumHeight > 0)
        button->setMinimumHeight(minimumHeight);
    return button;
}
