#pragma once

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <QThread>

// Fails the running test on every warning that QML code gives: a TypeError or ReferenceError, a
// function evaluated in a context that is gone, or any other line a .qml file reports. A view that
// throws still draws, so its log is the only place such a fault shows.
class QmlWarningGuard
{
public:
    // Once per process, after QtTest has put its own handler in place (so from a test function).
    static void install()
    {
        if (!previous)
            previous = qInstallMessageHandler(&handle);
    }

private:
    static inline QtMessageHandler previous = nullptr;

    static bool fromQml(const QString& message)
    {
        static const QRegularExpression pattern(
            QStringLiteral(R"(TypeError|ReferenceError|invalid context|\.qml:\d+|\.js:\d+)"));
        return pattern.match(message).hasMatch();
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        previous(type, context, message);
        if (type != QtDebugMsg && type != QtInfoMsg && fromQml(message) && QTest::currentTestFunction() &&
            QThread::currentThread() == QCoreApplication::instance()->thread())
            QTest::qFail(qPrintable(QStringLiteral("QML warning: ") + message), __FILE__, __LINE__);
    }
};
