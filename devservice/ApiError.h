#pragma once

#include <stdexcept>
#include <string>

namespace devservice {

// A refusal answered as {"error": message} with the given HTTP status; the message is for the listener.
class ApiError : public std::runtime_error
{
public:
    ApiError(int status, const std::string& message) : std::runtime_error(message), _status(status) {}
    int status() const { return _status; }

private:
    int _status;
};

} // namespace devservice
