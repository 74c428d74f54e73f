// The scenario scene as the script process and the scene reset see it: message windows, text
// reveal, reading modes, script objects, voices, backlog and read history. Each part keeps its own
// small header; this one gathers them and says in which order the frame and the reset use them.
//
// The script process's frame step:
//   UpdateSkipFlag()                       MsgSkipFlag = IsSkipActive(); whether skipping is in effect
//   GetPageWaits()                         the click wait, countdowns, strict wait, wait counter and
//                                          the script wait timer (script_wait)
//   GetScriptInputState(), ResetScriptWheel()   input hold and wheel hold timers, wheel accumulator
//   MessageWindowState(i), MessageWindowLineCount(i), CurrentMessageWindowIndex()
//   ShowEnterCursor(show), CreateEnterCursor(), CreateMessageFrame(), IsMessageWindowReady()
//   AdvanceButtonBarSlide(x, y, dt)        pointer in client coordinates
//   UpdateBacklogInput(in, dt, consumed)   the backlog's input (runs StepBacklog); may make the
//                                          frame busy and stills dt while the window is open
//   IsBacklogOpen(), OpenBacklogAt(false), CloseBacklog()
//   RevealMessageNow(), AllRevealRecordsDrawn() (message::), StepMessageReveal(dt)
//   ClearMessageWindows(immediate), ActivateMessageWindow()
//   StopAllVoices(), IsVoicePlaying(), VoiceRequested()
//   SaveReadHistoryIfChanged()             before RunScript
//   AnyListMenuShown()                     a legacy list menu is shown: the script step waits
//   UpdateScriptObjects(dt), UpdateBackVoices(dt), StepCurtain(dt)
//   ResetMessageWindows(clear_objects)     another scene took the top
// Its draw: DrawScriptProcess() (returns 1).
// The scene commands' pictures: CreateColorLayer, CreateImageLayer, CaptureLayer,
// StartCaptureRefresh, CrossFadeScene, GetCurtain (scene_draw.h); CreateScriptSprite and the
// object list (script_objects.h).
//
// The scene reset, in its order (the other steps belong to the script engine, menus and sound):
//   ResetMessageWindows(true)              windows, script objects, enter cursor, font cache
//   ResetBacklog()                         window destroyed, record and history emptied
//   ResetMessageText()                     reveal records, draw time, draw point, columns, cursor flags
//   SceneClearColour() = 0xFF000000
//   ResetSceneSystemFlags()
//   ResetPageWaits()
//   ResetButtonBarSlide()
//   DestroyBackVoices()
//   GetPageWaits().script_wait = 0; ResetSceneTimers()   capture refresh and curtain
//   StopAllVoices()
//   ResetReadHistoryFlags()
#pragma once

#include "script_scene/backlog/backlog.h"
#include "script_scene/history/read_history.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/reveal.h"
#include "script_scene/message/script_draw.h"
#include "script_scene/message/script_input.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "script_scene/voice/voices.h"
