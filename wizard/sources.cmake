# The tag language of the wizard's texts and the link targets they leave:
# plain logic, built natively too for tests and fuzzing.
list(APPEND KESTREL_PORTABLE_SOURCES
  wizard/markup_scanner.cpp
  wizard/link_registry.cpp)
list(APPEND KESTREL_RUNTIME_SOURCES
  wizard/wizard_state.cpp
  wizard/display_scale.cpp
  wizard/run_wizard.cpp
  wizard/message_pump.cpp
  wizard/installer_message.cpp
  wizard/disk_prompt.cpp
  wizard/wizard_interface.cpp
  wizard/restart_question.cpp
  wizard/markup_text.cpp
  wizard/band_painting.cpp
  wizard/page_controls.cpp
  wizard/colour_rules.cpp
  wizard/page_default.cpp
  wizard/page_texts.cpp
  wizard/navigation.cpp
  wizard/frame_window.cpp
  wizard/band_windows.cpp
  wizard/button_bar.cpp
  wizard/bands_for_page.cpp
  wizard/page_procedures.cpp
  wizard/progress_page.cpp
  wizard/end_page.cpp
  wizard/text_pages.cpp
  wizard/licence_page.cpp
  wizard/version_page.cpp
  wizard/confirmation_page.cpp
  wizard/failure_text.cpp
  wizard/progress_display.cpp
  wizard/folder_page.cpp
  wizard/folder_browser.cpp)
# The bands' picture and line geometry is plain arithmetic, checked natively.
list(APPEND KESTREL_PORTABLE_SOURCES
  wizard/band_geometry.cpp)
# Texts of the folder and progress pages fitted to their controls.
list(APPEND KESTREL_PORTABLE_SOURCES
  wizard/shorten_path.cpp
  wizard/number_format.cpp)
