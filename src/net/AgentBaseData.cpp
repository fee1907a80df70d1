#include "net/AgentBaseData.h"

void TAgentBaseData::Clear() {
    const TDFValueClass version = AppVersion;
    *this = TAgentBaseData();
    AppVersion = version;
}

TAgentBaseData& Session() {
    static TAgentBaseData record;
    return record;
}
