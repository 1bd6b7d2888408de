# Sources that cannot share a unity unit with the other sources of their
# target, because a helper of their own (anonymous namespace, file-static or
# macro) has the name of something another source of the target defines or
# includes. Either the unit fails to compile, or an overload of the neighbour
# quietly takes the helper's calls. tools/unity_clashes.py lists the sources
# that still have to be added here. Each still builds on its own; paths are
# from the source root.
# The test programs' main stays out too: a benchmark links the test support
# library for its helpers, and a unit holding that main would clash with the
# benchmark's own.
set(KORVEL_UNITY_EXCLUDED
  tests/app/tst_startup_resilience.cpp
  tests/bridge/tst_bridge_wire.cpp
  tests/core/auth/tst_netscape_cookies.cpp
  tests/core/l10n/tst_localization_qml.cpp
  tests/core/l10n/tst_translation_service.cpp
  tests/core/utils/files/tst_file_publication.cpp
  tests/core/utils/files/tst_private_folder.cpp
  tests/features/download_list/tst_download_list_items.cpp
  tests/features/download_list/tst_group_grid_menus.cpp
  tests/features/downloads/data/download_store/tst_download_local_datasource.cpp
  tests/features/downloads/data/media_output/tst_media_output_chapter_split.cpp
  tests/features/downloads/data/media_output/tst_media_output_checkpoint.cpp
  tests/features/downloads/data/media_output/tst_media_output_edits.cpp
  tests/features/downloads/data/media_output/tst_media_output_service.cpp
  tests/features/downloads/data/orchestration/tst_startup_recovery_end_to_end.cpp
  tests/features/downloads/data/orchestration/tst_youtube_startup_recovery.cpp
  tests/features/downloads/data/recovery/tst_youtube_download_identity.cpp
  tests/features/downloads/data/recovery/tst_youtube_recovery_checkpoint.cpp
  tests/features/downloads/data/recovery/tst_youtube_recovery_receipt.cpp
  tests/features/downloads/data/ytdlp/tst_ytdlp_youtube_recovery.cpp
  tests/features/downloads/domain/media_output/tst_edited_timeline.cpp
  tests/features/downloads/domain/runtime/tst_dispatch_policies.cpp
  tests/features/downloads/domain/runtime/tst_download_list_services.cpp
  tests/features/downloads/domain/runtime/tst_slot_admission.cpp
  tests/features/downloads/domain/services/tst_preset_quality_matcher.cpp
  tests/features/downloads/domain/state/tst_queue_selection.cpp
  tests/features/downloads/gallerydl/tst_gallery_dl_download.cpp
  tests/features/downloads/gallerydl/tst_gallery_dl_rules.cpp
  tests/features/downloads/gallerydl/tst_instagram_profile.cpp
  tests/features/downloads/presentation/tst_link_refresh.cpp
  tests/features/downloads/presentation/tst_vault_and_recovery.cpp
  tests/features/home/domain/tst_batch_selection.cpp
  tests/features/home/presentation/tst_home_manager_actions.cpp
  tests/features/incidents/tst_incident_seen_recorder.cpp
  tests/features/incidents/tst_incident_watcher.cpp
  tests/features/shell/tst_overlay_playback_host.cpp
  tests/features/shell/tst_update_work_pause.cpp
  tests/features/support/tst_support_local.cpp
  tests/support/test_main.cpp
)
