#pragma once

#include <QString>

class TBaseStringList;

// The standard status keys of a reply, reduced to the code every caller tests:
// 0 good, 103 session refused, 1108 anything else (bad or missing status, no reply at all).
class THttpConnectStatus {
public:
    static constexpr int StatusOk = 0;
    static constexpr int StatusSessionRefused = 103;
    static constexpr int StatusFailed = 1108;
    static constexpr int StatusEmpty = 101;
    static constexpr int StatusUndefined = 999999;
    static constexpr int ExceptTransport = 201;

    void Reset();
    void ReadFrom(const TBaseStringList& reply);
    void SetTransportFailure(int exceptionNumber, const QString& message);
    int StatusCode() const;
    bool IsGood() const { return FStatus == 0 && FExceptNum == 0; }

    int ErrorCode() const { return FErrCode; }
    int Status() const { return FStatus; }
    void SetStatus(int status) { FStatus = status; }
    int ExceptNum() const { return FExceptNum; }
    int ExceptNumLow() const { return FExceptNumLow; }
    int ExceptNumHigh() const { return FExceptNumHigh; }
    const QString& ErrorMessage() const { return FErrMsg; }
    const QString& StatusDescription() const { return FStatusDesc; }
    const QString& ExceptMessage() const { return FExceptMsg; }

private:
    int FErrCode = 0;
    int FStatus = 0;
    int FExceptNum = 0;
    int FExceptNumLow = 0;
    int FExceptNumHigh = 0;
    QString FErrMsg;
    QString FStatusDesc;
    QString FExceptMsg;
};
