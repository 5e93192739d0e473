/*
 * Checks and normalises client input before the handlers use it. A body first passes
 * parseJsonObject, then the member readers pick out typed values, and a wrong type surfaces as an
 * ApiError the client sees as a 400. The text helpers work byte by byte and leave UTF-8 sequences
 * intact.
 */
#include "JsonInput.h"

#include "ApiError.h"

namespace devservice {

Json parseJsonObject(std::string_view body)
{
    if (body.size() > kMaxJsonBody)
        throw ApiError(413, "Слишком большой запрос");
    // The last argument turns parse exceptions off; bad input comes back as a discarded value,
    // tested next.
    Json parsed = Json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded())
        throw ApiError(400, "Неверный JSON в запросе");
    if (!parsed.is_object())
        throw ApiError(400, "Ожидался JSON-объект");
    return parsed;
}

std::optional<std::string> optionalText(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw ApiError(400, std::string("Поле «") + name + "» должно быть строкой");
    return it->get<std::string>();
}

std::string text(const Json& object, const char* name)
{
    return optionalText(object, name).value_or(std::string());
}

std::optional<bool> optionalBool(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_boolean())
        throw ApiError(400, std::string("Поле «") + name + "» должно быть true или false");
    return it->get<bool>();
}

std::size_t characterCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char c : utf8) {
        // Continuation bytes look like 10xxxxxx. "Я" is 0xD0 0xAF: the first byte counts, the
        // second does not, giving 1.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

std::string trimmed(std::string_view text)
{
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    // Stopping at begin makes all-blank text come out empty.
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string asciiLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

} // namespace devservice
