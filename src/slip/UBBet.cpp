/*
 * Interprets the reply to a bet placement: it stores the bet id, keeps the server's limit for an
 * over-limit stake, shows refusal messages and reads the receipt figures when ERRCODE is 0. Any
 * exception raised while reading is caught and shown, and the caller then gets CodeUnreadable.
 */
#include "slip/UBBet.h"

#include "net/BaseStringList.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

int TUBBet::ReadPlaceReply(const TBaseStringList& reply, double minStake) {
    try {
        // BetId is set before the code is judged, so it changes even for a refused reply.
        BetId = reply.IntValue(QStringLiteral("BETID"));
        const int code = StrToInt(reply.Value(QStringLiteral("ERRCODE")));
        // The over-limit codes show no message here; only MaxBetText is kept for the caller.
        if (code == CodeStakeAboveLimit || code == CodeWinAboveLimit) {
            MaxBetText = reply.Value(QStringLiteral("MAXBET"));
        } else {
            MaxBetText.clear();
            if (code < 0) {
                QString message = reply.Value(QStringLiteral("BETERRMSG"));
                if (code == CodeBelowMinimumStake)
                    message += QLatin1Char(' ') + FormatFixed(minStake, 2);
                Dialogs::ShowMessage(message);
            }
        }
        if (code == 0)
            ReadReceiptData(reply);
        return code;
    } catch (const Exception& e) {
        Dialogs::ShowMessage(QStringLiteral("A error occured when updating bet data: ") + e.Message());
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        Dialogs::ShowMessage(what.isEmpty()
                                 ? QStringLiteral("A Unexpected error occured when updating bet data.")
                                 : QStringLiteral("A error occured when updating bet data: ") + what);
    } catch (...) {
        Dialogs::ShowMessage(QStringLiteral("A Unexpected error occured when updating bet data."));
    }
    return CodeUnreadable;
}
