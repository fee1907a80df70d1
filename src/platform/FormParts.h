#pragma once

class QLabel;
class QPushButton;
class QString;
class QWidget;

// The plain parts forms are built from, named so tests and the terminal buttons find them.
QWidget* MakePanel(QWidget* parent, const char* name);
// A bold heading label.
QLabel* MakeHeader(QWidget* parent, const char* name);
// A design button; a terminal button usually covers it at run time.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int minimumHeight = 0);
