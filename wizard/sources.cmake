list(APPEND KESTREL_RUNTIME_SOURCES
  wizard/wizard_state.cpp
  wizard/run_wizard.cpp
  wizard/message_pump.cpp
  wizard/installer_message.cpp
  wizard/restart_question.cpp
  wizard/markup_text.cpp
  wizard/band_painting.cpp)
