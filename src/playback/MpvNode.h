#pragma once

#include <QVariant>

#include <mpv/client.h>

// Converts between QVariant and mpv_node. An MpvNode built from a QVariant owns the node tree it
// hands to libmpv and frees it when it goes.
class MpvNode
{
public:
    // Strings, booleans, integers, reals, lists and maps; anything else becomes MPV_FORMAT_NONE.
    explicit MpvNode(const QVariant& value);
    ~MpvNode();
    MpvNode(const MpvNode&) = delete;
    MpvNode& operator=(const MpvNode&) = delete;

    mpv_node* get() { return &_node; }

    // A node that libmpv filled in; MPV_FORMAT_NONE (unavailable) gives an invalid QVariant.
    static QVariant toVariant(const mpv_node& node);

private:
    static void fill(mpv_node& node, const QVariant& value);
    static void release(mpv_node& node);

    mpv_node _node;
};
