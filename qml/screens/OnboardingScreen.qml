import QtQuick
import Sonvira.Appearance

// The onboarding flow's frame.
Rectangle {
    color: ThemeProvider.bg
}
