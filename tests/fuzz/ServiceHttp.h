#pragma once

#include <QByteArray>

// The local music service's HTTP layer as a client meets it: the input is sent as it stands over a
// connection to the whole service running in this process (request line, headers, ranges, bodies,
// several requests in a row), with each "@SID@" in it standing for a signed-in listener's session.
// The service answers every request it reads with a well-formed status line and never with a server
// error, and keeps answering.
namespace FuzzReaders {
void readServiceHttp(const QByteArray& bytes);
}
