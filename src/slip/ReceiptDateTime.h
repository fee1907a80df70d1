#pragma once

#include <QString>

class TBaseStringList;

// The six date-time parts of a transaction as a reply sends them.
class TReceiptDateTime {
public:
    // Takes the parts as sent; nothing is converted yet.
    void Read(const TBaseStringList& reply);
    // The transaction time in the user's formats. A missing, non-numeric or impossible part raises
    // EConvertError: a receipt must never show a made-up time.
    QString Text() const;

    QString Day;
    QString Month;
    QString Year;
    QString Hour;
    QString Min;
    QString Sec;
};
