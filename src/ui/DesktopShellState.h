#pragma once

#include "core/KeyValueStore.h"
#include "core/Settings.h"
#include "playback/PlayerProvider.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The wide-window frame's own state: whether the main panel shows the player view, whether the
// queue panel is open, and whether the player view shows lyrics (kept in the store under
// "desktopLyrics"). Also the frame's keyboard steps: Escape, section selection, seeking and volume
// by steps.
class DesktopShellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool playerOpen READ playerOpen WRITE setPlayerOpen NOTIFY playerOpenChanged)
    Q_PROPERTY(bool queueOpen READ queueOpen WRITE setQueueOpen NOTIFY queueOpenChanged)
    Q_PROPERTY(bool showLyrics READ showLyrics WRITE setLyrics NOTIFY showLyricsChanged)
    Q_PROPERTY(KeyValueStore* store READ store WRITE setStore NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY servicesChanged REQUIRED)

public:
    // The frame that QML creates sets the store and the player as properties.
    explicit DesktopShellState(QObject* parent = nullptr);
    // Reads "desktopLyrics" once the store is ready; either may be null (lyrics then stay shown).
    DesktopShellState(KeyValueStore* store, PlayerProvider* player, QObject* parent = nullptr);

    KeyValueStore* store() const { return _store; }
    // Reads "desktopLyrics" once the store is ready.
    void setStore(KeyValueStore* store);
    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);

    bool playerOpen() const { return _playerOpen; }
    void setPlayerOpen(bool open);
    bool queueOpen() const { return _queueOpen; }
    void setQueueOpen(bool open);
    bool showLyrics() const { return _showLyrics; }
    // Takes effect at once; the store is written without waiting, and a failed write is ignored.
    void setLyrics(bool show);

    // Closes the player view when it is open, else the queue panel.
    Q_INVOKABLE void escape();
    // Closes the player view and asks for the section.
    Q_INVOKABLE void openSection(int index);
    // Seeks relative to the current position, not below 0 nor past a known duration.
    Q_INVOKABLE void seekBy(double seconds);
    // Changes the volume by delta, kept within 0..1.
    Q_INVOKABLE void volumeBy(double delta);

signals:
    void playerOpenChanged();
    void queueOpenChanged();
    void showLyricsChanged();
    void sectionRequested(int index);
    void servicesChanged();

private:
    QCoro::Task<> _loadPrefs();
    void _applyStoredLyrics();

    QPointer<KeyValueStore> _store;
    QPointer<PlayerProvider> _player;
    bool _playerOpen = false;
    bool _queueOpen = true;
    bool _showLyrics = settings::desktopLyrics.defaultValue;
    bool _lyricsChosen = false; // the listener chose before the store was read: the choice wins
};
