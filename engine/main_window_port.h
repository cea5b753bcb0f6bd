#pragma once
// What the engine needs from the main window: the stage on show and its
// words, the captions of the answer panel's hint words, of the hint panel and
// of the score panel, the panels' visibility, the frame timer, and letting
// pending window events run.

#include "toolkit/types.h"

namespace engine {

class MainWindowPort {
  public:
    virtual ~MainWindowPort() = default;
    // Caption of Label_Answer(n), the stage's hint word n + 1 (n 0..7).
    virtual tk::Text answerCaption(int n) = 0;
    // Caption of Label4, the word shown on the hint panel.
    virtual void setHintCaption(const tk::Text& text) = 0;
    // Visibility of the hint panel Pic_Hint.
    virtual void setHintPanelVisible(bool visible) = 0;
    // The stage on show (StageIndex, 0..9).
    virtual void setStageIndex(int index) = 0;
    // The stage on show's answer and hint words into the answer panel's labels.
    virtual void showStageWords() = 0;
    // Visibility of the answer panel Pic_Good.
    virtual void setAnswerPanelVisible(bool visible) = 0;
    // Caption of Label5, the points on the score panel.
    virtual void setScoreCaption(const tk::Text& text) = 0;
    // Visibility of the score panel Pic_Score.
    virtual void setScorePanelVisible(bool visible) = 0;
    // Enables Timer1 (50 ms); it is never disabled again.
    virtual void enableTimer() = 0;
    // Handles the window events waiting now (ticks, clicks, repaints) and returns.
    virtual void doEvents() = 0;
};

}  // namespace engine
