#pragma once

#include <QByteArray>

// The answers that screens read on their own (the friends lists, the own and a friend's profile, the
// likes import's status), each loaded by its screen's model from an
// in-process service that answers with the input. The first byte picks the screen and the answer's
// status; the first line of the rest is the Content-Type header, the remainder the body.
namespace FuzzReaders {
void readScreenAnswer(const QByteArray& bytes);
}
