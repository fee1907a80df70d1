/*
 * Reads only the shared transaction number and time; Amount is left untouched.
 */
#include "slip/UBDepositData.h"

#include "net/BaseStringList.h"

void TUBDepositData::ReadReceiptData(const TBaseStringList& reply) {
    ReadTransaction(reply);
}
