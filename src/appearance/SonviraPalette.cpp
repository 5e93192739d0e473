/*
 * Holds the built-in palettes and looks them up by id; callers get a reference to the whole table
 * or a copy of one entry.
 */
#include "appearance/SonviraPalette.h"

using namespace Qt::StringLiterals;

const QList<std::pair<QString, SonviraPalette>>& SonviraPalette::all()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The colours are 0xAARRGGBB: accent, background, surface, text.
    static const QList<std::pair<QString, SonviraPalette>> table{
        {u"oled"_s, {u"OLED"_s, 0xFFFFFFFF, 0xFF000000, 0xFF111111, 0xFFFFFFFF}},
        {u"midnight"_s, {u"Полночь"_s, 0xFF7C5CFF, 0xFF0B0B12, 0xFF14141F, 0xFFF2F2F7}},
        {u"ocean"_s, {u"Океан"_s, 0xFF2EC4FF, 0xFF061019, 0xFF0C1A27, 0xFFE6F3FB}},
        {u"sunset"_s, {u"Закат"_s, 0xFFFF6B4A, 0xFF140B0E, 0xFF21131A, 0xFFFFF1EA}},
        {u"forest"_s, {u"Лес"_s, 0xFF35D07F, 0xFF070F0B, 0xFF0F1A14, 0xFFE8F5EE}},
        {u"rose"_s, {u"Роза"_s, 0xFFFF5D8F, 0xFF130A10, 0xFF1D1019, 0xFFFDEEF4}},
        {u"gold"_s, {u"Золото"_s, 0xFFF5B942, 0xFF0F0D08, 0xFF1A160E, 0xFFFBF4E4}},
    };
    return table;
}

std::optional<SonviraPalette> SonviraPalette::byId(const QString& id)
{
    // The match is exact and case-sensitive; an unknown id gives nullopt, and the caller picks the
    // fallback.
    for (const auto& [key, palette] : all()) {
        if (key == id)
            return palette;
    }
    return std::nullopt;
}
