#pragma once

#include <QString>

#include <stdexcept>

// Why a call to the music service failed. The text describes the failure only; it never carries a
// request's address, headers or body, so it may go to the debug output.
class ServiceError : public std::runtime_error
{
public:
    enum class Kind {
        Connection,    // no answer: refused, dropped, unreachable
        Timeout,       // no answer within the request's time-out
        InvalidAnswer, // the body is not a JSON object, or a member has an unexpected type
        Refused,       // the service answered with a refusal the operation raises
    };

    ServiceError(Kind kind, const QString& message);

    Kind kind() const { return _kind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind _kind;
};
