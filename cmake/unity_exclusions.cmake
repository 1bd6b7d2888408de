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
  src/bridge/engine_lib_api_impl.cpp
  src/core/auth/sign_in_pages.cpp
  src/core/binaries/binary_manager_install.cpp
  src/core/binaries/binary_manager_update.cpp
  src/core/binaries/ytdlp_update_coordinator.cpp
  src/core/database/download_writes.cpp
  src/core/database/following_queries.cpp
  src/core/database/schema_manager.cpp
  src/core/database/schema_upgrade.cpp
  src/core/database/user_playlist_queries.cpp
  src/core/database/vault_queries.cpp
  src/core/network/json_fields.cpp
  src/core/services/app_update/auto_update_notifier.cpp
  src/core/services/session/session_record.cpp
  src/core/utils/files/stale_temp_sweeper.cpp
  src/features/download_list/domain/download_row_presenter.cpp
  src/features/download_list/domain/execution_row.cpp
  src/features/download_list/domain/grid_card_values.cpp
  src/features/download_list/domain/group_grid_menus.cpp
  src/features/download_list/domain/grouped_card_values.cpp
  src/features/download_list/presentation/download_deletion_service.cpp
  src/features/download_list/presentation/download_opener.cpp
  src/features/downloads/data/gallerydl/gallery_dl_output_parser.cpp
  src/features/downloads/data/media_output/checkpoint_journal_files.cpp
  src/features/downloads/data/media_output/checkpoint_revision_rules.cpp
  src/features/downloads/data/media_output/media_output_content_edit.cpp
  src/features/downloads/data/orchestration/subtitle_start_route.cpp
  src/features/downloads/data/recovery/youtube_recovery_checkpoint.cpp
  src/features/downloads/data/recovery/youtube_recovery_receipt.cpp
  src/features/downloads/data/ytdlp/ytdlp_data_source.cpp
  src/features/downloads/data/ytdlp/ytdlp_video_info.cpp
  src/features/downloads/domain/entities/download_status.cpp
  src/features/downloads/domain/entities/recurrence_rule.cpp
  src/features/downloads/domain/extraction/gallery_video_info_builder.cpp
  src/features/downloads/domain/media_output/media_output_plan.cpp
  src/features/downloads/domain/runtime/sorting_rule_service.cpp
  src/features/downloads/domain/services/output_metadata_policy.cpp
  src/features/home/data/download_history_sql.cpp
  src/features/settings/domain/json_fields.cpp
  src/features/url_intake/presentation/home_download_start.cpp
  tests/support/test_main.cpp
)
