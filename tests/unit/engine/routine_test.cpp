/*
 * Checks coroutines that run on behaviours: when a wait resumes, what stops a routine, and that
 * its frame is torn down. startRoutine runs the body up to its first wait, and later frames resume
 * it in a phase after the updates. The tests move the clock by stepping the backend and read logs
 * and flags that the routine bodies write. FrameGuard objects inside the coroutines show whether a
 * frame still exists, also when a routine is cut off halfway.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessBackend.h"

using namespace tapete::engine;

namespace {

// Sets a flag when destroyed: shows a coroutine frame was torn down.
struct FrameGuard {
  // Written to without a check, so it must be set before the guarded routine starts and must
  // outlive its frame.
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};

struct Steps : Behaviour {
  std::vector<std::string>* log = nullptr;
  bool* frameGone = nullptr;
  bool onDestroyRan = false;

  // Calling this runs nothing yet: the body begins when startRoutine takes the routine. Started at
  // game time 0, it logs at 0, 1 and 2 seconds. The guard lives in the coroutine frame, so its
  // flag is set when the body ends or when the frame is destroyed during a wait.
  Routine threeSteps() {
    FrameGuard guard{frameGone};
    log->push_back("one");
    co_await wait(1.0);
    log->push_back("two");
    co_await wait(1.0);
    log->push_back("three");
  }
  void onDestroy() override { onDestroyRan = true; }
};

struct Fixture : ::testing::Test {
  World world;
  HeadlessBackend backend{world};
};

using RoutineTest = Fixture;

// Game time at which each step ran.
struct Timed : Behaviour {
  std::vector<double> game;
  std::vector<double> real;
  Routine onGame(double s) {
    co_await wait(s);
    game.push_back(world().clock().time());
  }
  Routine onReal(double s) {
    co_await waitReal(s);
    real.push_back(world().clock().realtimeSinceStartup());
  }
};

TEST_F(RoutineTest, WaitResumesInTheFirstFrameTheGameClockReachesTheEnd) {
  auto& t = world.createNode("n").addBehaviour<Timed>();
  backend.step(0.1);  // game time 0.1
  // The wait counts from the current game time, 0.1, so it falls due at 0.4 and not at 0.3.
  t.startRoutine(t.onGame(0.3));
  backend.step(0.1);
  backend.step(0.1);
  EXPECT_TRUE(t.game.empty()) << "0.3 s have not passed at 0.3";
  backend.step(0.1);  // 0.4 = 0.1 + 0.3 despite rounding of the sums
  ASSERT_EQ(t.game.size(), 1u);
  EXPECT_NEAR(t.game[0], 0.4, 1e-9);
}

TEST_F(RoutineTest, GameWaitStandsStillWhileTheClockIsStoppedButRealWaitDoesNot) {
  auto& t = world.createNode("n").addBehaviour<Timed>();
  t.startRoutine(t.onGame(1.0));
  t.startRoutine(t.onReal(1.0));
  world.clock().setTimeScale(0.0);
  backend.run(180, 1.0 / 60);  // three real seconds
  EXPECT_TRUE(t.game.empty());
  ASSERT_EQ(t.real.size(), 1u);
  // A wait ends in a frame, so it may be late by up to one frame of 1/60 s.
  EXPECT_NEAR(t.real[0], 1.0, 1.0 / 60 + 1e-9);
  EXPECT_DOUBLE_EQ(world.clock().time(), 0.0);

  world.clock().setTimeScale(1.0);
  // 59 frames make 0.983 s and two more make 1.017 s. The checks stay clear of exactly 60 frames,
  // where rounding could decide.
  backend.run(59, 1.0 / 60);
  EXPECT_TRUE(t.game.empty());
  backend.run(2, 1.0 / 60);
  ASSERT_EQ(t.game.size(), 1u);
}

TEST_F(RoutineTest, SpeedMultipliesTheGameClockOnly) {
  world.clock().setSpeed(4.0);
  auto& t = world.createNode("n").addBehaviour<Timed>();
  t.startRoutine(t.onGame(2.0));
  t.startRoutine(t.onReal(2.0));
  // 30 frames would make exactly 2 s of game time; the extra one keeps rounding out of it. The
  // real clock has reached only about 0.52 s of its 2 s.
  backend.run(31, 1.0 / 60);  // 0.5 s real = 2 s game
  EXPECT_EQ(t.game.size(), 1u);
  EXPECT_TRUE(t.real.empty());
}

struct Framed : Behaviour {
  std::vector<long> frames;
  bool startedInUpdate = false;
  Routine perFrame(int n) {
    for (int i = 0; i < n; ++i) {
      frames.push_back(world().clock().frameCount());
      co_await nextFrame();
    }
  }
  // The flag lets the routine start once, from inside an update, which is the case where it could
  // wrongly get a second step in the same frame.
  void update() override {
    if (!startedInUpdate) {
      startedInUpdate = true;
      startRoutine(perFrame(3));
    }
  }
};

TEST_F(RoutineTest, ARoutineRunsAtOnceAndThenOncePerFrameNeverTwiceInAFrame) {
  auto& f = world.createNode("n").addBehaviour<Framed>();
  backend.run(5);
  // Started in frame 1's update: first step at once, then frames 2 and 3 (not again in frame 1's
  // routine phase).
  EXPECT_EQ(f.frames, (std::vector<long>{1, 2, 3}));
  // After noting frame 3 the body waits once more and ends in frame 4, so five frames are enough
  // for it to be gone.
  EXPECT_EQ(world.routineCount(), 0u);
}

struct Nested : Behaviour {
  std::vector<std::string> log;
  bool innerGone = false;
  Routine inner() {
    FrameGuard g{&innerGone};
    log.push_back("inner start");
    co_await wait(0.5);
    log.push_back("inner end");
  }
  Routine outer() {
    log.push_back("outer start");
    // The inner routine starts at once, in the same step, and outer goes on only when it has
    // ended.
    co_await inner();
    log.push_back("outer after inner");
    co_await wait(0.5);
    log.push_back("outer end");
  }
};

TEST_F(RoutineTest, AwaitingARoutineRunsItToTheEndFirst) {
  auto& n = world.createNode("n").addBehaviour<Nested>();
  n.startRoutine(n.outer());
  EXPECT_EQ(n.log, (std::vector<std::string>{"outer start", "inner start"}));
  // The inner wait falls due at 0.5 and 0.6 s pass. Outer then begins its own wait of 0.5 s, which
  // is over before the next 0.6 s are.
  backend.run(6, 0.1);
  EXPECT_EQ(n.log.back(), "outer after inner");
  EXPECT_TRUE(n.innerGone);
  backend.run(6, 0.1);
  EXPECT_EQ(n.log.back(), "outer end");
}

TEST_F(RoutineTest, StoppingANestedRoutineDestroysBothFrames) {
  auto& n = world.createNode("n").addBehaviour<Nested>();
  RoutineId id = n.startRoutine(n.outer());
  // 0 is the id for a routine that was not started.
  ASSERT_NE(id, 0u);
  backend.step(0.1);
  n.stopRoutine(id);
  // No frame has run since the stop: the inner coroutine, which outer was waiting for, is
  // destroyed at once along with it.
  EXPECT_TRUE(n.innerGone);
  EXPECT_FALSE(n.routineRunning(id));
  backend.run(20, 0.1);
  EXPECT_EQ(n.log, (std::vector<std::string>{"outer start", "inner start"}));
}

TEST_F(RoutineTest, StopAllRoutinesFromInsideARoutineEndsItAtItsNextWait) {
  struct SelfStop : Behaviour {
    std::vector<int> steps;
    Routine r() {
      steps.push_back(1);
      co_await nextFrame();
      steps.push_back(2);
      // The coroutine is running here, so its frame cannot be destroyed yet. It carries on to the
      // next co_await and is not resumed from there, so step 3 is missing.
      stopAllRoutines();
      co_await nextFrame();
      steps.push_back(3);
    }
  };
  auto& s = world.createNode("n").addBehaviour<SelfStop>();
  s.startRoutine(s.r());
  backend.run(5);
  EXPECT_EQ(s.steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, WaitUntilIsCheckedOncePerFrame) {
  struct Until : Behaviour {
    bool ready = false;
    int checks = 0;
    bool done = false;
    Routine r() {
      co_await waitUntil([this] {
        ++checks;
        return ready;
      });
      done = true;
    }
  };
  auto& u = world.createNode("n").addBehaviour<Until>();
  u.startRoutine(u.r());
  backend.run(3);
  EXPECT_FALSE(u.done);
  // One check for each of the three frames; starting the routine adds no extra one.
  EXPECT_EQ(u.checks, 3);
  u.ready = true;
  backend.step();
  EXPECT_TRUE(u.done);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
  struct Thrower : Behaviour {
    bool after = false;
    int other = 0;
    // Gets past its start and throws when it is resumed, so the exception comes out inside a frame
    // of the world and not out of startRoutine.
    Routine bad() {
      co_await nextFrame();
      throw std::runtime_error("boom");
      after = true;
    }
    Routine good() {
      for (;;) {
        ++other;
        co_await nextFrame();
      }
    }
  };
  std::vector<std::string> lines;
  setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  auto& t = world.createNode("n").addBehaviour<Thrower>();
  t.startRoutine(t.bad());
  t.startRoutine(t.good());
  backend.run(3);
  // The sink refers to the local vector, so it is taken away before the test can return.
  setLogSink(nullptr);
  EXPECT_FALSE(t.after);
  // One count at the start and one in each of three frames: the failure next to it cost this
  // routine no step.
  EXPECT_EQ(t.other, 4);
  EXPECT_EQ(world.routineCount(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

// Closing a screen ends its pending steps: whoever destroys it, no later step runs and every frame
// is torn down.
enum class Closer { Outside, OwnRoutine, OwnUpdate, ParentOfScreen, Delayed };

class ScreenClose : public Fixture, public ::testing::WithParamInterface<Closer> {};

TEST_P(ScreenClose, CancelsPendingSteps) {
  std::vector<std::string> log;
  bool frameGone = false;
  Node& holder = world.createNode("CanvasHolder");
  world.registerTemplate("Pantalla", [&](Node& root) {
    auto& s = root.addBehaviour<Steps>();
    s.log = &log;
    s.frameGone = &frameGone;
  });
  Node* screen = world.instantiate("Pantalla", &holder);
  ASSERT_NE(screen, nullptr);
  auto* steps = screen->getBehaviour<Steps>();
  // Turns false once the node is destroyed, so it can be asked when screen itself may no longer be
  // used.
  NodeRef ref(screen);

  struct Closing : Behaviour {
    std::function<void()> action;
    bool fired = false;
    void update() override {
      // In the frame the screen's next step falls due: the update phase comes first.
      if (!fired && world().clock().time() >= 0.95) {
        fired = true;
        action();
      }
    }
  };

  const Closer closer = GetParam();
  if (closer == Closer::OwnRoutine) {
    // Starts in the first frame, at 0.1, and so destroys its own screen at about 0.6, from inside
    // a running routine.
    struct Closes : Behaviour {
      std::vector<std::string>* log = nullptr;
      Routine r() {
        co_await wait(0.5);
        destroy(node());
        log->push_back("after destroy, same step");  // the running step finishes
        co_await wait(0.1);
        log->push_back("never");
      }
      void start() override { startRoutine(r()); }
    };
    // start() runs in the next frame, so there is still time to set log after the behaviour was
    // added.
    screen->addBehaviour<Closes>().log = &log;
  } else if (closer == Closer::OwnUpdate) {
    screen->addBehaviour<Closing>().action = [&] { world.destroy(*screen); };
  } else if (closer == Closer::ParentOfScreen) {
    world.createNode("other").addBehaviour<Closing>().action = [&] { world.destroy(holder); };
  } else if (closer == Closer::Delayed) {
    // Due at 0.5, well before the step "two" at 1.0.
    world.destroy(*screen, 0.5);
  }

  // Logs "one" at once, at game time 0, so each way of closing finds the routine in its first
  // wait.
  steps->startRoutine(steps->threeSteps());
  backend.run(9, 0.1);  // t = 0.9; the step "two" falls due in the next frame
  // Destroyed between two frames, outside any update or routine.
  if (closer == Closer::Outside) world.destroy(*screen);
  // Three more seconds, enough for both remaining steps to show up if they were still alive.
  backend.run(30, 0.1);

  std::vector<std::string> expected{"one"};
  if (closer == Closer::OwnRoutine) expected.push_back("after destroy, same step");
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(frameGone);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.find("Pantalla(Clone)"), nullptr);
  EXPECT_EQ(world.routineCount(), 0u);
}

std::string closerName(const ::testing::TestParamInfo<Closer>& info) {
  static const char* names[] = {"Outside", "OwnRoutine", "OwnUpdate", "ParentOfScreen", "Delayed"};
  // The names stand in the order of the enumerators, because the value is used as the index.
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Closers, ScreenClose,
                         ::testing::Values(Closer::Outside, Closer::OwnRoutine, Closer::OwnUpdate,
                                           Closer::ParentOfScreen, Closer::Delayed),
                         closerName);

TEST_F(RoutineTest, OnDestroyRunsAfterTheRoutinesAreGone) {
  struct Watch : Steps {
    bool* frameGoneAtOnDestroy = nullptr;
    // Copies the guard's flag at the moment of the call; looking at it after the frame could not
    // tell which came first.
    void onDestroy() override { *frameGoneAtOnDestroy = *frameGone; }
  };
  std::vector<std::string> log;
  bool gone = false;
  bool goneAtOnDestroy = false;
  Node& n = world.createNode("n");
  auto& w = n.addBehaviour<Watch>();
  w.log = &log;
  w.frameGone = &gone;
  w.frameGoneAtOnDestroy = &goneAtOnDestroy;
  w.startRoutine(w.threeSteps());
  world.destroy(n);
  EXPECT_FALSE(gone) << "frames live until the end of the frame";
  backend.step();
  EXPECT_TRUE(gone);
  EXPECT_TRUE(goneAtOnDestroy);
}

TEST_F(RoutineTest, ARoutineCannotStartOnABehaviourBeingDestroyed) {
  std::vector<std::string> log;
  bool gone = false;
  Node& n = world.createNode("n");
  auto& s = n.addBehaviour<Steps>();
  s.log = &log;
  s.frameGone = &gone;
  world.destroy(n);
  // The node is only marked so far, so s can still be used until the frame ends. The refused
  // routine gives id 0, and not even its first step runs.
  EXPECT_EQ(s.startRoutine(s.threeSteps()), 0u);
  backend.run(30, 0.1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(world.routineCount(), 0u);
}

}  // namespace
