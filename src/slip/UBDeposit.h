#pragma once

#include "slip/UBDepositData.h"

// The deposit record the deposit form keeps for its receipt.
class TUBDeposit : public TUBDepositData {};
