#pragma once

#include "testprobes.h"
#include "testseam.h"

#include <memory>
#include <utility>

// The tests' side of the program's one seam (common/testseam.h): each probe,
// by the class that keeps it. Templates, so that a test includes only the
// headers of the classes it looks into.
class TestSeam {
public:
    // A board's drag runner, in place of QDrag::exec (offscreen it returns at
    // once and nothing drops): a test runs the drag itself.
    template <typename Board>
    static void setDragRunner(Board &board, typename Board::DragRunner runner) {
        board.setDragRunner(std::move(runner));
    }
    // The tile a tap holds, or -1.
    template <typename Board> static int heldTile(const Board &board) { return board.heldTile(); }
    // A screen's board of tiles and slots.
    template <typename Screen> static auto *board(const Screen &screen) { return screen.board(); }
    // The counting screen's file dialog, and whether a chosen picture is still loading.
    template <typename Screen> static const auto &dialog(const Screen &screen) {
        return screen.dialog();
    }
    template <typename Screen> static bool loadingPicture(const Screen &screen) {
        return screen.loadingPicture();
    }
    // A player's voice of the sound output, and how many players are alive.
    template <typename Player> static int voice(const Player &player) { return player.voice(); }
    template <typename Player> static int liveVoices() { return Player::liveVoices(); }
    // The sound output: whether its stream is ready, its last delivery to the
    // server, the cues it dropped for a stalled server, the server's underflows,
    // the buffer the server granted, and the voice that owns the current cue.
    template <typename Output> static bool isReady(const Output &output) {
        return output.isReady();
    }
    template <typename Output> static auto lastDelivery(const Output &output) {
        return output.lastDelivery();
    }
    template <typename Output> static auto droppedCues(const Output &output) {
        return output.droppedCues();
    }
    template <typename Output> static auto underflows(const Output &output) {
        return output.underflows();
    }
    template <typename Output> static auto bufferSamples(const Output &output) {
        return output.bufferSamples();
    }
    template <typename Output> static int cueVoice(const Output &output) {
        return output.cueVoice();
    }
    // A sound output of the test's own beside the program's one, working
    // through the given library functions (none: as without the library).
    template <typename Output, typename Api>
    static std::shared_ptr<Output> newOutput(const Api *api) {
        return std::shared_ptr<Output>(new Output(api), [](Output *output) { delete output; });
    }
};
