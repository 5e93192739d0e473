#pragma once

#include <QJSEngine>
#include <QPointer>

class QQmlEngine;

// Hands the composition root's instance of a shared object to QML as its singleton.
// The root sets `instance` before the engine loads; QML never owns the object.
//
//   class ThemeProvider : public QObject {
//       QML_ELEMENT
//       QML_SINGLETON
//   public:
//       static ThemeProvider* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<ThemeProvider>::get(); }
//   };
template <typename T> struct QmlRootInstance
{
    static inline QPointer<T> instance;

    static T* get()
    {
        Q_ASSERT_X(instance, "QmlRootInstance", "the root sets the shared object before QML asks for it");
        QJSEngine::setObjectOwnership(instance.data(), QJSEngine::CppOwnership);
        return instance.data();
    }
};
