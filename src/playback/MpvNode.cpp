/*
 * Builds mpv_node trees from QVariants and reads such trees back into QVariants. fill() and
 * release() are a pair: what one allocates with new, the other frees with delete, recursing
 * through lists and maps in the same shape. toVariant() stands apart from them, as it copies a
 * tree and leaves its memory to whoever owns it.
 */
#include "playback/MpvNode.h"

#include <QVariantList>
#include <QVariantMap>

#include <cstring>

MpvNode::MpvNode(const QVariant& value)
{
    fill(_node, value);
}

MpvNode::~MpvNode()
{
    release(_node);
}

namespace {
// Copies size() + 1 bytes because QByteArray keeps a terminating zero behind its data, and mpv
// reads C strings. The result belongs to the node and is freed in release().
char* copyText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    char* out = new char[utf8.size() + 1];
    std::memcpy(out, utf8.constData(), utf8.size() + 1);
    return out;
}
} // namespace

void MpvNode::fill(mpv_node& node, const QVariant& value)
{
    node = mpv_node{};
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        node.format = MPV_FORMAT_STRING;
        node.u.string = copyText(value.toString());
        return;
    case QMetaType::Bool:
        node.format = MPV_FORMAT_FLAG;
        node.u.flag = value.toBool() ? 1 : 0;
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        node.format = MPV_FORMAT_INT64;
        node.u.int64 = value.toLongLong();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        node.format = MPV_FORMAT_DOUBLE;
        node.u.double_ = value.toDouble();
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList items = value.toList();
        node.format = MPV_FORMAT_NODE_ARRAY;
        // The braces zero the list, so keys stays null for an array; release() relies on that to
        // tell arrays from maps.
        node.u.list = new mpv_node_list{};
        node.u.list->num = int(items.size());
        // These elements start uninitialised. The loop has to fill each one, since release() later
        // reads the format of all num of them.
        node.u.list->values = new mpv_node[items.size()];
        for (qsizetype i = 0; i < items.size(); ++i)
            fill(node.u.list->values[i], items[i]);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        node.format = MPV_FORMAT_NODE_MAP;
        node.u.list = new mpv_node_list{};
        node.u.list->num = int(map.size());
        node.u.list->values = new mpv_node[map.size()];
        node.u.list->keys = new char*[map.size()];
        int i = 0;
        // Keys and values share one index, so keys[i] names values[i].
        for (auto it = map.cbegin(); it != map.cend(); ++it, ++i) {
            node.u.list->keys[i] = copyText(it.key());
            fill(node.u.list->values[i], it.value());
        }
        return;
    }
    default:
        node.format = MPV_FORMAT_NONE;
        return;
    }
}

// Takes only nodes made by fill(): their memory came from new, while a node libmpv filled in must
// go back through libmpv's own free function.
void MpvNode::release(mpv_node& node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        delete[] node.u.string;
        break;
    case MPV_FORMAT_NODE_ARRAY:
    case MPV_FORMAT_NODE_MAP:
        for (int i = 0; i < node.u.list->num; ++i) {
            release(node.u.list->values[i]);
            if (node.u.list->keys)
                delete[] node.u.list->keys[i];
        }
        delete[] node.u.list->values;
        delete[] node.u.list->keys;
        delete node.u.list;
        break;
    default:
        break;
    }
    // Leaves the node empty, with format MPV_FORMAT_NONE, so a second release would find nothing
    // to free.
    node = mpv_node{};
}

// Strings and nested nodes are copied in full, so the result stays valid after the source node is
// freed. Should a map repeat a key, the last value wins.
QVariant MpvNode::toVariant(const mpv_node& node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return bool(node.u.flag);
    case MPV_FORMAT_INT64:
        return qint64(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList items;
        for (int i = 0; i < node.u.list->num; ++i)
            items.append(toVariant(node.u.list->values[i]));
        return items;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), toVariant(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}
