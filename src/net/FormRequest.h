#pragma once

#include <QString>
#include <QStringList>

// One name=value line of a form request. Each line is encoded on its own by the connection, so a
// value may hold "&", "=" or "," and still travel as one value.
QString Pair(const char* name, const QString& value);
QString Pair(const char* name, int value);

// Posts the lines to the script of urlKey; true when a reply came back with status OK.
bool PostToKey(const char* urlKey, const QStringList& lines = {});
// The same with the request's own pairs in the address after data1 instead of the body, which then
// carries the session pair alone; each name and value is encoded as in a body.
bool PostQueryToKey(const char* urlKey, const QStringList& queryLines);
// A plain GET of the script of urlKey with the lines as its query, encoded the same way; no session
// pair travels. True when a reply came back with status OK.
bool GetFromKey(const char* urlKey, const QStringList& queryLines);
