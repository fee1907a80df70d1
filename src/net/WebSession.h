#pragma once

#include <QString>

// The three numbers drawn afresh for every logon. The server must echo SessionID, which proves the
// reply belongs to this request; they come from the system's cryptographic random source.
class TWebSession {
public:
    void Generate();
    static QString Format(unsigned value); // nine digits, zero-padded

    unsigned CKey = 0;
    unsigned SKey = 0;
    unsigned SessionID = 0;
};
