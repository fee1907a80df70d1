#pragma once

#include <QString>

class TReceiptPrinter;

// The receipts of the client account forms, each in its sheet and till-roll layout as the receipt
// printer of the settings is one or the other.

struct TDepositReceipt {
    QString DateTimeText;
    QString AccountCaption;
    QString Account;
    int ReceiptNo = 0;
    double Amount = 0.0;
};

struct TNewAccountReceipt {
    QString DateTimeText;
    QString Phone;
    QString UserName;
    QString Email;
};

// One figure of the account report as its labels show it.
struct TReportRow {
    QString Caption;
    QString Count;
    QString Amount;
};

struct TReportPrintout {
    QString Title;
    QString DateTimeText;
    QString FromDate;
    QString ToDate;
    TReportRow Header; // the column captions in Count and Amount
    TReportRow Bets;
    TReportRow Tax; // printed only when it has an amount
    TReportRow Cancelled;
    TReportRow Wins;
    TReportRow Deposits;
    TReportRow Withdrawals;
    TReportRow Total;
    TReportRow Balance;
};

void PrintDepositReceipt(TReceiptPrinter& printer, const TDepositReceipt& receipt);
void PrintNewAccountReceipt(TReceiptPrinter& printer, const TNewAccountReceipt& receipt);
void PrintReport(TReceiptPrinter& printer, const TReportPrintout& report);

// Prints on the terminal's receipt printer; a printer that fails is reported, and what was done at the
// server stands.
void PrintOnReceiptPrinter(const TDepositReceipt& receipt);
void PrintOnReceiptPrinter(const TNewAccountReceipt& receipt);
void PrintOnReceiptPrinter(const TReportPrintout& report);
