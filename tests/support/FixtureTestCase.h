#pragma once

#include "HttpFixture.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

// A test case with a fresh temporary dir and scripted service for each test function: its init()
// calls setUp() and its cleanup() tearDown().
class FixtureTestCase : public QObject
{
protected:
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<HttpFixture> _server;

    void setUp()
    {
        _dir = std::make_unique<QTemporaryDir>();
        _server = std::make_unique<HttpFixture>();
    }
    void tearDown()
    {
        _server.reset();
        _dir.reset();
    }
};
