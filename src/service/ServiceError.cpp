/*
 * Keeps the message as UTF-8, the form message() reads back.
 */
#include "service/ServiceError.h"

ServiceError::ServiceError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), _kind(kind)
{
}
