/*
 * Joins the terminal id and receipt number with a dot: terminal 2, receipt 7 gives "2.7".
 */
#include "sms/ShopReceipt.h"

namespace kalvo_server {

std::string TShopReceipt::Number(std::int64_t terminalId, std::int64_t receiptNumber) {
    return std::to_string(terminalId) + "." + std::to_string(receiptNumber);
}

} // namespace kalvo_server
