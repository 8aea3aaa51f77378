#pragma once
// A fixture that starts every particle test from empty tables, forgotten
// effects and a seeded generator, with the error log captured.
#include <gtest/gtest.h>

#include <string>

#include "Base/Base_Random.h"
#include "Code/Code_TestSupport.h"
#include "Particle/Particle_Core.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Main.h"

class ParticleTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Particle_Free();
    Effect_Reset();
    Random_Seed(12345);
    dbg_csol.SetEchoToStdout(false);
    dbg_csol.SetCapture(&debugLog);
  }
  void TearDown() override {
    dbg_csol.SetCapture(nullptr);
    dbg_csol.SetEchoToStdout(true);
    Particle_Free();
    Effect_Reset();
    CoreTest::TearDown();
  }
  // A system and a type in it; the type's life is long unless set.
  ParticleSystem* Sys(int32_t index) { return ParticleSystem_Get(index); }
  const Particle& At(int32_t system, int32_t i) { return ParticleSystem_Get(system)->particles[i]; }
  static size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  std::string debugLog;
};
